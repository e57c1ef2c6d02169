# Builds the command fuzz target with clang in its own build folder and runs
# it for SECONDS seconds. Usage:
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIR=<dir> -DCLANG=clang -DCLANGXX=clang++
#         [-DGENERATOR=Ninja] [-DSECONDS=20] -P run_fuzz.cmake
if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
if(NOT SECONDS)
  set(SECONDS 20)
endif()
set(FUZZ_DIR ${SOURCE_DIR}/tests/desktop/commands/fuzz)

if(NOT EXISTS ${BUILD_DIR}/CMakeCache.txt)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
            -DCMAKE_BUILD_TYPE=Debug
            -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX}
            -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
            -DTARNIX_SANITIZE=ON -DTARNIX_FUZZ=ON -DTARNIX_BENCHMARKS=OFF -DTARNIX_TEST_FILTER=desktop
    RESULT_VARIABLE rc)
  if(rc)
    file(REMOVE ${BUILD_DIR}/CMakeCache.txt)
    message(FATAL_ERROR "configuring the fuzz build failed")
  endif()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target desktop_commands_fuzz RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the fuzz target failed")
endif()

# New inputs go to a folder of the build; the checked-in seeds are only read.
set(WORK_CORPUS ${BUILD_DIR}/command_fuzz_corpus)
file(MAKE_DIRECTORY ${WORK_CORPUS})
execute_process(
  COMMAND ${BUILD_DIR}/tests/desktop/commands/desktop_commands_fuzz
          -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -dict=${FUZZ_DIR}/command_fuzz.dict -artifact_prefix=${BUILD_DIR}/
          ${WORK_CORPUS} ${FUZZ_DIR}/corpus
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the command fuzz target failed (exit ${rc}); see the crash input in ${BUILD_DIR}")
endif()
