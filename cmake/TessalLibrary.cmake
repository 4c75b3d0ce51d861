# One static library per source folder; every .cpp/.h in the folder belongs to it,
# so adding a file needs no edit here.
function(tessal_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TESSAL_LIBRARIES ${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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
