# Build settings shared by every folder of the project.

# ccache, with paths taken relative to the project root and the build
# folder left out of the hash, so that another clone of the same commit (CI
# builds a fresh clone) hits the objects a developer's build left.
find_program(TAVRIN_CCACHE ccache)
if(TAVRIN_CCACHE)
  set(TAVRIN_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      ${TAVRIN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${TAVRIN_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TAVRIN_CCACHE_LAUNCHER})
endif()
# No absolute path of the clone in objects: __FILE__ and debug information
# name files from the project root.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# One processor baseline for every file: AVX2 machines (x86-64-v3). Mixing
# legacy SSE and AVX code costs far more than it could save, and
# -march=native would make binaries that fail on the next machine.
add_compile_options(-march=x86-64-v3 -Wall -Wextra)
# No multiply-add contraction: g++ fuses a * b + c into one rounding only
# when it optimises (and clang within an expression at any level), so the
# same float formula would round differently in an -O0 test, the -O3 kernels
# and the other compiler. Where a kernel wants a fused multiply-add it asks
# for one (std::fma, _mm256_fmadd_ps), and every build gets the same bits.
add_compile_options(-ffp-contract=off)

# At -O2 g++ 12 leaves the hot pixel loops scalar.
set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O3 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O3 -g -DNDEBUG")
# -g1 (lines, no variables): sanitizer and debugger traces still give file
# and line, at a sixth less compile time than -g.
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")
set(CMAKE_C_FLAGS_DEBUG "-O1 -g1")

# g++ leaves float-cast-overflow out of "undefined" (clang has it in):
# named here so that an out-of-range float-to-integer conversion stops the
# tests and the fuzzers under both compilers.
if(TAVRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The fuzz build: every library instrumented for libFuzzer's coverage and
# checked by the sanitizers; only the harnesses link libFuzzer itself.
if(TAVRIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVRIN_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

find_package(OpenMP REQUIRED)
find_package(Threads REQUIRED)

if(TAVRIN_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
endif()
set(TAVRIN_TEST_COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O0>" CACHE STRING "Compile options of the test programs' own files")

# tavrin_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder; the folder's parent is on the include path
# so that callers write #include "Folder/Header.h" or the bare header name
# within the folder itself.
function(tavrin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# tavrin_tests(<library> SOURCES ... [DEPS ...] [SHARDS n])
# One test program per library, in bin/ beside the programs it may start.
# CTest runs it as n shards (GoogleTest's own sharding), not one process per
# test: each sanitized start costs a quarter of a CPU second, and the shards
# still run side by side. A failing shard prints only its failures.
function(tavrin_tests library)
  if(NOT TAVRIN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(target ${library}_tests)
  add_executable(${target} ${ARG_SOURCES})
  # ProcessSetupForTests prepares the process as an application's main
  # does (Platform/ProcessSetup) before GoogleTest's main runs.
  target_link_libraries(${target} PRIVATE ${library} ${ARG_DEPS} ProcessSetupForTests GTest::gtest
                                          GTest::gtest_main)
  if(TAVRIN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/OpenMPLeakSuppressions.cpp)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # Test code is compiled without optimisation: it is most of the code and
  # little of the run time; the libraries under test keep their flags.
  target_compile_options(${target} PRIVATE ${TAVRIN_TEST_COMPILE_OPTIONS})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target})
    if(ARG_SHARDS GREATER 1)
      set(name ${target}/${shard})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "TAVRIN_TEST_MODE=1;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# tavrin_benchmark(<name> SOURCES ... DEPS ...)
function(tavrin_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
