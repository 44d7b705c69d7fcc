# kb_add_library(<name> [DEPS <targets...>] [PUBLIC_LIBS <libs...>])
# One static library per source folder, built from every .cpp in that folder.
function(kb_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # A folder that has no code yet still gives a target that others can link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
endfunction()

# kb_add_test(<name> [GUI] [DEPS <targets...>])
# One test program per test folder, from every .cpp in that folder, registered with CTest. GUI:
# the program's main makes the QApplication and fails modal windows no test expected
# (tests/support/gui); else GoogleTest's with the check of names sent (tests/support/TestMain.cpp).
function(kb_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(ARG_GUI)
    set(main kb_test_gui_main)
  else()
    set(main kb_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${main} kb_test_support GTest::gtest GTest::gmock)
  # Helper programs that tests start (lock and sharing tests across processes) live here.
  target_compile_definitions(${name} PRIVATE KB_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests"
                                             KB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kb_add_bench(<name> [DEPS <targets...>]): a Google Benchmark program under bench/; it may use
# the test folders and file helpers of tests/support.
function(kb_add_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kb_test_support benchmark::benchmark)
endfunction()
