# ctest runs each GoogleTest suite of a test program in one process (`--gtest_filter=Suite.*`; an
# instantiated parameterised suite as `Prefix/Suite`): a program's start costs more than most of its tests,
# and the tests of a suite share their fixtures and the program's state anyway. The suites are found when
# ctest starts (as gtest_discover_tests finds the tests): each program that is newer than its list is run
# with --gtest_list_tests, and the ctest file written from that is read, so a suite added later joins
# without being listed. tests/suite-processes.txt names the suites that run in more than one process (a long
# suite dealt into a few, or a suite whose tests each need a process of their own).

# A failed suite's output shows its start and its end, where GoogleTest names the failed tests, however long
# the suite's output between (ctest keeps the first 300 kB of it otherwise).
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_MAXIMUM_FAILED_TEST_OUTPUT_SIZE 1048576)\nset(CTEST_CUSTOM_TEST_OUTPUT_TRUNCATION middle)\n")

set(QOR_SUITE_PROCESSES ${CMAKE_CURRENT_SOURCE_DIR}/suite-processes.txt)
set(QOR_SUITE_WRITER ${CMAKE_CURRENT_SOURCE_DIR}/SuiteTests.cmake)

# Declares the suites of test program `target` to ctest. WORKING_DIRECTORY is where they run, PROPERTIES are
# ctest test properties that every one of them gets (as ENVIRONMENT "NAME=value").
function(qor_discover_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY" "PROPERTIES")
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
    set(tests_file "${base}_tests.cmake")
    set(program "$<TARGET_FILE:${target}>")
    set(properties "")
    foreach(property IN LISTS arg_PROPERTIES)
        string(APPEND properties " [==[${property}]==]")
    endforeach()
    string(CONCAT content
        "if(EXISTS [==[${program}]==])\n"
        "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
        "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${program}]==] OR\n"
        "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${QOR_SUITE_PROCESSES}]==] OR\n"
        "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${QOR_SUITE_WRITER}]==] OR\n"
        "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
        "    include([==[${QOR_SUITE_WRITER}]==])\n"
        "    qor_write_suite_tests(\n"
        "      PROGRAM [==[${target}]==]\n"
        "      EXECUTABLE [==[${program}]==]\n"
        "      WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]\n"
        "      PROCESSES_FILE [==[${QOR_SUITE_PROCESSES}]==]\n"
        "      CTEST_FILE [==[${tests_file}]==]\n"
        "      PROPERTIES${properties})\n"
        "  endif()\n"
        "  include([==[${tests_file}]==])\n"
        "else()\n"
        "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
        "  set(qor_suite_programs_missing TRUE)\n"
        "endif()\n")
    file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
    set_property(GLOBAL APPEND PROPERTY QOR_SUITE_PROGRAMS ${target})
endfunction()

# At the end of the folder's CMakeLists.txt, after the last program's suites: a test that fails when two
# programs have a suite of the same name, or when tests/suite-processes.txt names a suite that no program has
# (a misspelt or renamed suite would otherwise run in one process again without a word). cmake fails on a
# program of this folder whose suites are not declared here: ctest would never run it.
function(qor_check_suites)
    get_property(declared GLOBAL PROPERTY QOR_SUITE_PROGRAMS)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" AND NOT target IN_LIST declared)
            message(FATAL_ERROR "test program ${target} is not declared to ctest: qor_discover_suites(${target} ...)")
        endif()
    endforeach()
    set(check "${CMAKE_CURRENT_BINARY_DIR}/suite_check_include.cmake")
    string(CONCAT content
        "include([==[${QOR_SUITE_WRITER}]==])\n"
        "qor_check_suite_tests([==[${QOR_SUITE_PROCESSES}]==])\n")
    file(WRITE "${check}" "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${check}")
endfunction()
cmake_language(DEFER CALL qor_check_suites)
