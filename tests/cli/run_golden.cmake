# Runs the real program once per case folder under CASES and compares its
# standard output, standard error and exit status with the case's files.
#
# A case folder holds:
#   args        one argument per line (the file may be empty)
#   env         optional: KEY=VALUE lines added to the environment
#   stdin       optional: what standard input holds (else it is empty)
#   jdks        optional: folder names of fixture JDKs to create under @JDKS@
#   config.json optional: the configuration before the run
#   stdout, stderr, status   what is expected (absent: empty, empty, 0)
#   stdout.windows, stderr.windows   optional: expected on the Windows build
#   config.after optional: the configuration file expected after the run
#   config.after.windows   optional: the same on the Windows build
# In every file, @JDKS@ stands for the folder of the fixture JDKs.
#
# Variables: TARNIX (the program), EMULATOR (empty, or for the Windows build
# scripts/wine_run.sh and Wine: the program's output goes through files and
# the run ends with the program), CASES, WORK (a scratch folder); RECORD=ON
# writes the texts seen as the expected ones (for review before they are
# kept).
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(empty_input ${WORK}/empty-input)
file(WRITE ${empty_input} "")

set(windows FALSE)
if(EMULATOR)
  set(windows TRUE)
  # The configuration lives in the prefix's roaming application-data folder.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${EMULATOR} cmd /c echo %APPDATA%
                  INPUT_FILE ${empty_input} OUTPUT_VARIABLE appdata OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${EMULATOR} winepath -u "${appdata}"
                  INPUT_FILE ${empty_input} OUTPUT_VARIABLE appdata_unix OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "/$" "" appdata_unix "${appdata_unix}")
  if(NOT IS_DIRECTORY "${appdata_unix}")
    message(FATAL_ERROR "cannot find the Wine prefix's application-data folder (got '${appdata_unix}')")
  endif()
  set(config_dir "${appdata_unix}/tarnix")
  if(EXISTS "${config_dir}/config.json")
    file(RENAME "${config_dir}/config.json" "${WORK}/saved-config.json")
  endif()
endif()

function(read_or_empty var path)
  if(EXISTS ${path})
    file(READ ${path} content)
  else()
    set(content "")
  endif()
  set(${var} "${content}" PARENT_SCOPE)
endfunction()

# Runs the case set up in the loop below once, from its seed configuration:
# sets `out`, `err` and `status`.
macro(run_case)
  file(REMOVE_RECURSE ${config_dir})
  if(seed_file)
    file(MAKE_DIRECTORY ${config_dir})
    file(COPY_FILE ${seed_file} ${config_dir}/config.json)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env_args} ${EMULATOR} ${TARNIX} ${args}
                  INPUT_FILE ${input} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                  WORKING_DIRECTORY ${work})
endmacro()

file(GLOB cases LIST_DIRECTORIES true ${CASES}/*)
list(SORT cases)
set(failed "")
set(count 0)
foreach(case_dir ${cases})
  if(NOT IS_DIRECTORY ${case_dir})
    continue()
  endif()
  get_filename_component(name ${case_dir} NAME)
  math(EXPR count "${count} + 1")
  set(work ${WORK}/${name})
  file(MAKE_DIRECTORY ${work})

  # Fixture JDKs, as the program names them.
  set(jdks_unix ${work}/jdks)
  if(windows)
    string(REPLACE "/" "\\" jdks_native "Z:${jdks_unix}")
  else()
    set(jdks_native "${jdks_unix}")
  endif()
  string(REPLACE "\\" "\\\\" jdks_json "${jdks_native}")
  if(EXISTS ${case_dir}/jdks)
    file(STRINGS ${case_dir}/jdks jdk_names)
    foreach(j ${jdk_names})
      file(WRITE ${jdks_unix}/${j}/bin/java.exe "")
      file(WRITE ${jdks_unix}/${j}/bin/javac.exe "")
      file(WRITE ${jdks_unix}/${j}/release "JAVA_VERSION=\"21.0.2\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\n")
    endforeach()
  endif()

  if(NOT windows)
    set(config_dir ${work}/cfg/tarnix)
  endif()
  set(seed_file "")
  if(EXISTS ${case_dir}/config.json)
    file(READ ${case_dir}/config.json seed)
    string(REPLACE "@JDKS@" "${jdks_json}" seed "${seed}")
    set(seed_file ${work}/config.seed)
    file(WRITE ${seed_file} "${seed}")
  endif()

  set(args "")
  if(EXISTS ${case_dir}/args)
    file(STRINGS ${case_dir}/args arg_lines)
    foreach(a ${arg_lines})
      string(REPLACE "@JDKS@" "${jdks_native}" a "${a}")
      list(APPEND args "${a}")
    endforeach()
  endif()
  set(env_args --unset=NO_COLOR --unset=CLICOLOR --unset=CLICOLOR_FORCE WINEDEBUG=-all
      XDG_CONFIG_HOME=${work}/cfg XDG_STATE_HOME=${work}/state TARNIX_REGISTRY_FILE=${work}/registry.json)
  if(EXISTS ${case_dir}/env)
    file(STRINGS ${case_dir}/env env_lines)
    list(APPEND env_args ${env_lines})
  endif()
  set(input ${empty_input})
  if(EXISTS ${case_dir}/stdin)
    set(input ${case_dir}/stdin)
  endif()

  run_case()
  # The program ends with status 1 only after writing "Error:" to standard
  # error, so a run that ends with status 1 and nothing on either stream
  # never reached the program: under Wine, a process start that Wine itself
  # gave up on. That run says nothing about the program; the case runs once
  # more, from the same configuration, and the second run is judged. (A
  # crash ends with another status and is judged as it is.)
  if(windows AND "${status}" STREQUAL "1" AND "${out}" STREQUAL "" AND "${err}" STREQUAL "")
    message("note ${name}: Wine ended the run with status ${status} before the program wrote anything; running it again")
    run_case()
  endif()
  string(REPLACE "${jdks_native}" "@JDKS@" out "${out}")
  string(REPLACE "${jdks_native}" "@JDKS@" err "${err}")

  set(expected_out_file ${case_dir}/stdout)
  set(expected_err_file ${case_dir}/stderr)
  if(windows AND EXISTS ${case_dir}/stdout.windows)
    set(expected_out_file ${case_dir}/stdout.windows)
  endif()
  if(windows AND EXISTS ${case_dir}/stderr.windows)
    set(expected_err_file ${case_dir}/stderr.windows)
  endif()
  read_or_empty(expected_out ${expected_out_file})
  read_or_empty(expected_err ${expected_err_file})
  set(expected_status 0)
  if(EXISTS ${case_dir}/status)
    file(STRINGS ${case_dir}/status expected_status LIMIT_COUNT 1)
  endif()

  if(RECORD)
    # Writes what the program printed as the expected texts, for review.
    set(suffix "")
    if(windows)
      set(suffix ".windows")
    endif()
    foreach(stream out err)
      set(target ${case_dir}/std${stream}${suffix})
      if(NOT "${${stream}}" STREQUAL "")
        file(WRITE ${target} "${${stream}}")
      elseif(NOT windows)
        file(REMOVE ${target})
      endif()
    endforeach()
    if(NOT "${status}" STREQUAL "0")
      file(WRITE ${case_dir}/status "${status}\n")
    endif()
  endif()

  set(problems "")
  if(NOT "${status}" STREQUAL "${expected_status}")
    string(APPEND problems "  status: ${status}, expected ${expected_status}\n")
  endif()
  if(NOT "${out}" STREQUAL "${expected_out}")
    string(APPEND problems "  stdout:\n---\n${out}---\n  expected:\n---\n${expected_out}---\n")
  endif()
  if(NOT "${err}" STREQUAL "${expected_err}")
    string(APPEND problems "  stderr:\n---\n${err}---\n  expected:\n---\n${expected_err}---\n")
  endif()
  set(expected_config_file ${case_dir}/config.after)
  if(windows AND EXISTS ${case_dir}/config.after.windows)
    set(expected_config_file ${case_dir}/config.after.windows)
  endif()
  if(EXISTS ${expected_config_file})
    read_or_empty(config_now ${config_dir}/config.json)
    string(REPLACE "${jdks_json}" "@JDKS@" config_now "${config_now}")
    file(READ ${expected_config_file} config_expected)
    if(NOT "${config_now}" STREQUAL "${config_expected}")
      string(APPEND problems "  config.json:\n---\n${config_now}---\n  expected:\n---\n${config_expected}---\n")
    endif()
  endif()
  if(problems)
    message("FAIL ${name}\n${problems}")
    list(APPEND failed ${name})
  else()
    message("ok   ${name}")
  endif()
endforeach()

if(windows)
  file(REMOVE_RECURSE ${config_dir})
  if(EXISTS "${WORK}/saved-config.json")
    file(MAKE_DIRECTORY ${config_dir})
    file(RENAME "${WORK}/saved-config.json" "${config_dir}/config.json")
  endif()
endif()

if(failed)
  message(FATAL_ERROR "golden cases failed: ${failed}")
endif()
message("${count} golden cases passed")
