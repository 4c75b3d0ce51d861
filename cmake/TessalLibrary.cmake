# One static library per source folder; every .cpp/.h in the folder belongs to it,
# so adding a file needs no edit here. SYSTEM names a subfolder whose files join them (the
# few system calls: posix/ or win32/); EXCLUDE lists file names a build leaves out.
function(tessal_library name)
  cmake_parse_arguments(A "" "SYSTEM" "DEPS;EXCLUDE" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TESSAL_LIBRARIES ${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(A_SYSTEM)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_SYSTEM}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${A_SYSTEM}/*.h)
    list(APPEND srcs ${more})
  endif()
  foreach(x ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${x}$")
    list(FILTER hdrs EXCLUDE REGEX "/${x}$")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# One test program per test folder, linked against the whole program's libraries.
# LABEL is unit, integration or e2e; ENV adds environment entries for ctest.
function(tessal_test_dir name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT" "ENV;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE tessal_all tessal_test_support ${A_DEPS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  # Integration and end-to-end programs each get an X display and a sound server of
  # their own (scripts/with-rig.sh), so they run side by side. Each program writes its
  # cases to test-results/ for the run's count; 77 means every case skipped.
  set(cmd ${name})
  if(A_LABEL STREQUAL "e2e" OR A_LABEL STREQUAL "integration")
    set(cmd ${PROJECT_SOURCE_DIR}/scripts/with-rig.sh $<TARGET_FILE:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${cmd})
  set_tests_properties(${name} PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} SKIP_RETURN_CODE 77
    ENVIRONMENT "TESSAL_SOURCE_DIR=${PROJECT_SOURCE_DIR};TESSAL_BINARY_DIR=${PROJECT_BINARY_DIR};TESSAL_EXE=$<TARGET_FILE:tessal>;GTEST_OUTPUT=xml:${PROJECT_BINARY_DIR}/test-results/${name}.xml;${A_ENV}")
endfunction()

# The target graph for scripts/check_includes.py: one line per program target with its type,
# folder, sources and the libraries it links, after a line naming the folders and files
# under src/ that only the other system's build holds.
function(tessal_target_graph)
  cmake_parse_arguments(A "" "" "TARGETS;ELSEWHERE" ${ARGN})
  string(REPLACE ";" "," elsewhere "${A_ELSEWHERE}")
  set(graph "#elsewhere\t${elsewhere}\n")
  get_property(libraries GLOBAL PROPERTY TESSAL_LIBRARIES)
  foreach(t ${libraries} ${A_TARGETS})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
      set(srcs "")
    else()
      get_target_property(links ${t} LINK_LIBRARIES)
      get_target_property(srcs ${t} SOURCES)
    endif()
    if(NOT links)
      set(links "")
    endif()
    string(APPEND graph "${t}\t${type}\t${dir}\t${srcs}\t${links}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/target_graph.tsv "${graph}")
endfunction()
