# Helpers shared by every folder's build file.

# The test programs share one precompiled header of the standard library and
# GoogleTest (tests/CMakeLists.txt). A precompiled header serves only code
# compiled with the same options; the programs that use Qt are compiled
# position-independent (Qt asks for it), so every test program is; the
# compiler says when a program cannot use the header after all.
option(TESMORA_PRECOMPILE_HEADERS "Compile the headers every test program includes once" ON)
set(TESMORA_TEST_PCH_OPTIONS -fPIC -Winvalid-pch)

# tesmora_library(NAME SOURCES ... [LIBS ...])
# A subsystem library; its folder's parent is on the include path, so code
# includes "molecule/Geometry.h", "platform/TextLines.h" and so on.
function(tesmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# tesmora_test(NAME SOURCES ... [LIBS ...] [GUI | OFFSCREEN] [TIMEOUT s]
#              [OWN_DISPLAY gtest-filter])
# A GoogleTest executable whose cases are registered with CTest one by one.
# Tests without GUI use GoogleTest's own main. GUI tests get a main that
# creates a QApplication first, and run on the X server (Xvfb in CI): Qt's
# offscreen platform cannot create OpenGL widgets. OFFSCREEN tests get the
# same main but run on Qt's offscreen platform (pictures, fonts, widgets
# without OpenGL), with or without an X server.
# The GUI tests that OWN_DISPLAY names (a GoogleTest filter such as
# "Suite.Case:Other.*") rely on what an X server has once for all its
# programs: the clipboard, the active window, the screen's pixels. Each runs
# on an X server of its own (the test main starts it), so that the tests
# running beside it on the shared server cannot take them from under it.
# CTest lists each program's cases by running it once as it starts (a GUI
# program connects to the X server first); on a slow, busy machine that may
# take many seconds, so the time allowed for it is a hang's, not CMake's
# default of five seconds. TIMEOUT (300 s by default) ends a case that hangs.
function(tesmora_test name)
  cmake_parse_arguments(ARG "GUI;OFFSCREEN" "TIMEOUT;OWN_DISPLAY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(TESMORA_PRECOMPILE_HEADERS)
    target_compile_options(${name} PRIVATE ${TESMORA_TEST_PCH_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM tesmora_test_headers)
    # The file AUTOMOC adds holds the window classes' meta code, most often
    # nothing: loading the header would take longer than compiling it.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(discovery_timeout 120)
  if(ARG_OFFSCREEN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tesmora_qt_offscreen_test_main GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  elseif(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tesmora_qt_test_main GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  # The tests' environment goes through `cmake -E env`: a list of variables
  # given as the ENVIRONMENT property of discovered tests would be split into
  # separate properties and lost.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1;TESMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};TESMORA_BIN_DIR=${TESMORA_BIN_DIR}")
  if(ARG_OWN_DISPLAY)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${discovery_timeout}
      TEST_FILTER "-${ARG_OWN_DISPLAY}"
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${discovery_timeout}
      TEST_FILTER "${ARG_OWN_DISPLAY}"
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT TESMORA_OWN_DISPLAY=1 LABELS own_display)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${discovery_timeout}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# tesmora_program(NAME SOURCES ... [LIBS ...]): one of the suite's programs.
function(tesmora_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
