# The Windows build, cross-compiled (cmake/toolchains/mingw-*.cmake): the Qt-free core and
# the Win32 program on it. Nothing of Qt, X11, Wayland or the media interpreter is built:
# on Windows those are the system's own.
enable_language(RC)
find_package(Threads REQUIRED)
set(CMAKE_AUTOMOC OFF)
set(CMAKE_AUTORCC OFF)
# The wide (UTF-16) functions everywhere: the program's text is converted, never handed
# over in the locale's code page.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

include(cmake/TessalLibrary.cmake)
add_subdirectory(src/platform)
add_subdirectory(src/core)
# The prefix every Wine run of this build shares (scripts/wine_prefix.sh makes it).
set(TESSAL_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix of the tests")
add_subdirectory(src/win32)

if(BUILD_TESTING)
  # GoogleTest has no mingw package: its sources are built with the toolchain, without the
  # project's warning switches.
  get_directory_property(options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
  enable_testing()
  add_subdirectory(tests/win32)
endif()

tessal_target_graph(TARGETS tessal_win32 Tessal
  ELSEWHERE core/posix posix media x11 wayland ui app displaymode)
