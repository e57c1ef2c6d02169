# Runs a fuzz target, built beforehand, for SECONDS seconds. Usage:
#   cmake -DFUZZER=<program> -DCORPUS=<seed folder> -DDICT=<dictionary>
#         -DWORK_DIR=<folder> [-DSECONDS=20] -P run_fuzz.cmake
if(NOT SECONDS)
  set(SECONDS 20)
endif()
if(NOT EXISTS ${FUZZER})
  message(FATAL_ERROR "the fuzz target ${FUZZER} has not been built")
endif()

# New inputs go to a folder of the build; the checked-in seeds are only read.
set(WORK_CORPUS ${WORK_DIR}/corpus)
file(MAKE_DIRECTORY ${WORK_CORPUS})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -dict=${DICT} -artifact_prefix=${WORK_DIR}/ ${WORK_CORPUS} ${CORPUS}
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the fuzz target failed (exit ${rc}); see the crash input in ${WORK_DIR}")
endif()
