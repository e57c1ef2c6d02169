# The fuzz targets of the desk (the command layer's and the bridge's, defined
# in tests/desktop) need clang's libFuzzer. A build configured with
# TARNIX_FUZZ=ON and clang defines them. The Linux test build, when clang is
# there, makes such a build beside itself (<build>/fuzz) as part of its own
# build: the target tarnix_fuzz_build, whose two programs the fuzz tests run.
option(TARNIX_FUZZ "Define the desk's fuzz targets (clang only)" OFF)
set(TARNIX_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")
# The nested build's jobs, beside the outer build's own (Ninja shares no job
# pool between the two).
set(TARNIX_FUZZ_JOBS 2 CACHE STRING "Jobs of the nested fuzz build")

# Only the test build (with the sanitizers) makes them, not the optimised one.
if(TARNIX_FUZZ OR NOT TARNIX_SANITIZE OR WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()
find_program(TARNIX_CLANG clang)
find_program(TARNIX_CLANGXX clang++)
if(NOT TARNIX_CLANG OR NOT TARNIX_CLANGXX)
  message(STATUS "The fuzz targets are not built: clang is not there")
  return()
endif()

set(TARNIX_FUZZ_BUILD ${CMAKE_BINARY_DIR}/fuzz)
set(TARNIX_FUZZ_TARGETS desktop_commands_fuzz desktop_bridge_fuzz)
include(ExternalProject)
ExternalProject_Add(tarnix_fuzz_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${TARNIX_FUZZ_BUILD}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug
             -DCMAKE_C_COMPILER=${TARNIX_CLANG} -DCMAKE_CXX_COMPILER=${TARNIX_CLANGXX}
             -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
             -DTARNIX_SANITIZE=ON -DTARNIX_FUZZ=ON -DTARNIX_BENCHMARKS=OFF -DTARNIX_TEST_FILTER=desktop
             # Each library and program in one batch: with two jobs there is
             # nothing to gain from more, and the headers are read once.
             -DTARNIX_UNITY_BATCH_SIZE=0
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${TARNIX_FUZZ_JOBS} --target ${TARNIX_FUZZ_TARGETS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  EXCLUDE_FROM_ALL OFF)
