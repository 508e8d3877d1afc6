# Conventions shared by every folder of the project.
#
# skarnholm_library(<target> [LINKS <targets>...])
#   One library per folder, made of the folder's .cpp files (tests/, fuzz/, main.cpp and subfolders
#   with a CMakeLists.txt of their own excluded).
#   A folder without sources yet gives an interface library, so that others may already link it.
# skarnholm_tests(<target> [SCRIPT_HEADERS] [LINKS <targets>...] [FIXTURES <fixtures>...]
#                 [NETWORK_SUITES <suites>...] [LONG_SUITES <suites>...] [DISPLAY_LOCKS <resources>...])
#   tests/*.cpp become <target>_tests, tests/display/*.cpp become <target>_display_tests, which
#   carry the CTest label "display" and run under a virtual X server; the others carry "headless" and
#   run without a display. CTest runs each test suite of a program as one test. Every test requires
#   the CTest fixtures named, so that CTest runs their setup tests first. NETWORK_SUITES: the suites
#   (of either program) that bind sockets, labelled "network"; where any is named, every suite of the
#   folder's programs runs in a network namespace of its own (see below). LONG_SUITES: the suites that
#   take a minute or more on a two-core machine, labelled "long". The display tests hold the
#   DISPLAY_LOCKS, so that no two tests holding one run at once (the virtual screen's one mouse
#   pointer, which a test that moves, places or captures it holds: "pointer"). SCRIPT_HEADERS: the
#   tests reach the script bindings' headers, which their precompiled header then holds too.
# skarnholm_fuzz(<name> SOURCES <files>... LINKS <targets>...)
#   A libFuzzer target, built only in the clang fuzz build.

set(SKARNHOLM_WARNINGS -Wall -Wextra)

# Line tables alone still give file:line (inlined frames too) in sanitizer and fuzzer reports, and
# build and link much faster than full debug information; the test and fuzz scripts turn them on.
option(SKARNHOLM_LINE_TABLES_ONLY "Debug information limited to line tables" OFF)
if(SKARNHOLM_LINE_TABLES_ONLY)
  add_compile_options(-g1)
endif()

# The sanitized test programs are large; lld links them several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SKARNHOLM_HAS_LLD)
if(SKARNHOLM_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(SKARNHOLM_SANITIZE OR SKARNHOLM_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzers' coverage is compiled into every library, so that one sanitized build serves the test
# programs and the fuzz targets alike: a test program links the address checker's do-nothing coverage
# callbacks, a fuzz target libFuzzer's.
if(SKARNHOLM_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(skarnholm_library target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  # A subfolder with a CMakeLists.txt of its own builds a library of its own.
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(nested_list IN LISTS nested_lists)
    get_filename_component(nested_folder ${nested_list} DIRECTORY)
    foreach(source IN LISTS sources)
      string(FIND "${source}" "${nested_folder}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${SKARNHOLM_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# A test program's own code is fixtures and checks, which the optimiser makes several times
# slower to compile and no more telling; the libraries under test keep the build's optimisation.
set(SKARNHOLM_TEST_COMPILE_OPTIONS ${SKARNHOLM_WARNINGS} -O0 -pthread)

# Most of a test file's compile time is parsing and instantiating the headers it shares with its
# neighbours: compiled eight at a time, a test program builds in about half the time. The test script
# turns it on; a developer editing one test file may prefer to compile that file alone.
option(SKARNHOLM_UNITY_TESTS "Compile each test program's files several to a translation unit" OFF)

# The test framework's headers are most of the parsing of every test file, and the script bindings'
# headers several times more where a test reaches them: each set is compiled once, in a target of its
# own, and the test programs reuse those headers. Their options are the test programs' own, which the
# compiler requires of a precompiled header. Made once, before the folders' test programs.
function(skarnholm_test_precompiled_headers)
  add_library(skarnholm_test_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_headers.cpp)
  target_compile_options(skarnholm_test_headers PRIVATE ${SKARNHOLM_TEST_COMPILE_OPTIONS})
  target_link_libraries(skarnholm_test_headers PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(skarnholm_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

  add_library(skarnholm_script_test_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_headers.cpp)
  target_compile_options(skarnholm_script_test_headers PRIVATE ${SKARNHOLM_TEST_COMPILE_OPTIONS})
  target_link_libraries(skarnholm_script_test_headers PRIVATE GTest::gmock GTest::gtest PkgConfig::LUABIND
    PkgConfig::LUA)
  target_precompile_headers(skarnholm_script_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>
    <lua.hpp> <luabind/luabind.hpp>)
endfunction()

# Tests that bind sockets run each in a network namespace of its own, with loopback alone, where the
# machine lets its user make one: they may then run side by side on the game's fixed ports, and never
# meet another run's. Elsewhere they take turns through the lock "network_ports".
find_program(SKARNHOLM_UNSHARE unshare)
find_program(SKARNHOLM_IP ip PATHS /usr/sbin /sbin)
set(SKARNHOLM_OWN_NETWORK_LAUNCHER "")
if(SKARNHOLM_TESTS AND SKARNHOLM_UNSHARE AND SKARNHOLM_IP)
  execute_process(COMMAND ${SKARNHOLM_UNSHARE} -rn ${SKARNHOLM_IP} link set lo up
    RESULT_VARIABLE own_network_result OUTPUT_QUIET ERROR_QUIET)
  if(own_network_result EQUAL 0)
    set(SKARNHOLM_OWN_NETWORK_LAUNCHER ${SKARNHOLM_UNSHARE} -rn /bin/sh -c "${SKARNHOLM_IP} link set lo up && exec \"\$@\""
      own-network)
  endif()
endif()

function(skarnholm_test_program program label)
  cmake_parse_arguments(ARG "SCRIPT_HEADERS;OWN_NETWORK" ""
    "SOURCES;LINKS;ENVIRONMENT;FIXTURES;LOCKS;NETWORK_SUITES;LONG_SUITES" ${ARGN})
  add_executable(${program} ${ARG_SOURCES})
  target_compile_options(${program} PRIVATE ${SKARNHOLM_TEST_COMPILE_OPTIONS})
  target_link_libraries(${program} PRIVATE ${ARG_LINKS} GTest::gmock GTest::gtest_main)
  if(ARG_SCRIPT_HEADERS)
    target_precompile_headers(${program} REUSE_FROM skarnholm_script_test_headers)
  else()
    target_precompile_headers(${program} REUSE_FROM skarnholm_test_headers)
  endif()
  # A position-independent sanitized program spends most of its start relocating its own data (over a
  # million relocations); tests start hundreds of times, and need no address randomisation.
  target_link_options(${program} PRIVATE -no-pie)
  if(SKARNHOLM_UNITY_TESTS)
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A fixture in a file's anonymous namespace is a test's base: fine in its own file, and still
    # fine when the file is included into a unity file, where GCC would warn of it.
    target_compile_options(${program} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # Properties without a value are left out: a property list cannot carry an empty value. A suite that
  # hangs (a message box nobody answers) fails after a quarter of an hour instead of holding the run.
  set(properties TIMEOUT 900)
  if(label STREQUAL "headless")
    # Every test may run under the one virtual X server of a run; the headless ones must not find it.
    list(APPEND properties ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  set(locks ${ARG_LOCKS})
  set(launcher "")
  if(ARG_OWN_NETWORK AND SKARNHOLM_OWN_NETWORK_LAUNCHER)
    set(launcher ${SKARNHOLM_OWN_NETWORK_LAUNCHER})
  elseif(ARG_OWN_NETWORK)
    list(APPEND locks network_ports)
  endif()
  if(locks)
    # A value's own list is joined with "|": the property list is flattened on its way to CTest.
    string(REPLACE ";" "|" locks "${locks}")
    list(APPEND properties RESOURCE_LOCK "${locks}")
  endif()
  skarnholm_test_suites(${program} "${label}" "${properties}" "${launcher}" "${ARG_NETWORK_SUITES}"
    "${ARG_LONG_SUITES}")
endfunction()

# skarnholm_test_suites(<program> <label> <properties> <launcher> <network suites> <long suites>): one
# CTest test per test suite of the program, listed when CTest runs (the program may not be built yet
# when CMake configures), started through the launcher where there is one. Starting a sanitized test
# program costs about half a second, which per test was most of the suite's time.
function(skarnholm_test_suites program label properties launcher network_suites long_suites)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${program}>]==])
  if(NOT EXISTS [==[${suites_file}]==]
     OR [==[$<TARGET_FILE:${program}>]==] IS_NEWER_THAN [==[${suites_file}]==]
     OR [==[${include_file}]==] IS_NEWER_THAN [==[${suites_file}]==]
     OR [==[${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake]==] IS_NEWER_THAN [==[${suites_file}]==])
    set(PROGRAM [==[$<TARGET_FILE:${program}>]==])
    set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_SOURCE_DIR}]==])
    set(SUITES_FILE [==[${suites_file}]==])
    set(LABEL [==[${label}]==])
    set(PROPERTIES [==[${properties}]==])
    set(LAUNCHER [==[${launcher}]==])
    set(NETWORK_SUITES [==[${network_suites}]==])
    set(LONG_SUITES [==[${long_suites}]==])
    include([==[${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake]==])
  endif()
  include([==[${suites_file}]==])
else()
  add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(skarnholm_tests target)
  if(NOT SKARNHOLM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SCRIPT_HEADERS" "" "LINKS;FIXTURES;DISPLAY_LOCKS;NETWORK_SUITES;LONG_SUITES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  file(GLOB display_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/display/*.cpp)
  set(options "")
  if(ARG_SCRIPT_HEADERS)
    list(APPEND options SCRIPT_HEADERS)
  endif()
  if(ARG_NETWORK_SUITES)
    list(APPEND options OWN_NETWORK)
  endif()
  set(suites NETWORK_SUITES ${ARG_NETWORK_SUITES} LONG_SUITES ${ARG_LONG_SUITES})
  if(sources)
    skarnholm_test_program(${target}_tests headless ${options} SOURCES ${sources} LINKS ${target} ${ARG_LINKS}
      FIXTURES ${ARG_FIXTURES} ${suites})
  endif()
  if(display_sources)
    # The software renderer draws on one thread: the leak checker, stopping every thread at exit,
    # now and then crashes on its worker threads.
    skarnholm_test_program(${target}_display_tests display ${options}
      SOURCES ${display_sources} ${PROJECT_SOURCE_DIR}/platform/win32/tests/display_test_environment.cpp
      LINKS ${target} ${ARG_LINKS} ENVIRONMENT LP_NUM_THREADS=0 FIXTURES ${ARG_FIXTURES} LOCKS ${ARG_DISPLAY_LOCKS}
      ${suites})
  endif()
endfunction()

function(skarnholm_fuzz name)
  if(NOT SKARNHOLM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SKARNHOLM_FUZZ_TARGETS ${name})
endfunction()
