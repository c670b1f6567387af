# korvidex_library(NAME DEPS dep...): the folder's library target korvidex_NAME, built from
# every .cpp in the folder, with the folder's parent (the repository root) on the include
# path so that headers are included as "core/screen.h".
function(korvidex_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose code is still to come: headers only.
    add_library(korvidex_${name} INTERFACE)
    target_include_directories(korvidex_${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(korvidex_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(korvidex_${name} STATIC ${sources})
  target_include_directories(korvidex_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(korvidex_${name} PRIVATE ${KORVIDEX_WARNINGS})
  target_link_libraries(korvidex_${name} PUBLIC ${ARG_DEPS})
endfunction()

# korvidex_test(FOLDER DEPS dep... [SERIAL filter]): one GoogleTest executable for
# tests/FOLDER, named tests_FOLDER with "_" for "/" in a nested folder. The tests that the
# GoogleTest filter SERIAL names run alone, one after the other, with nothing else beside
# them: those that open real windows, whose timing a busy machine upsets.
function(korvidex_test folder)
  cmake_parse_arguments(ARG "" "SERIAL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  add_executable(tests_${name} ${sources})
  target_compile_options(tests_${name} PRIVATE ${KORVIDEX_WARNINGS})
  target_compile_definitions(tests_${name} PRIVATE
    KORVIDEX_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}"
    KORVIDEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(tests_${name} PRIVATE ${ARG_DEPS} korvidex_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_SERIAL)
    gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SERIAL}" PROPERTIES LABELS ${name})
    gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL}"
                         PROPERTIES LABELS ${name} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
