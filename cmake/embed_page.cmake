# Embedding files into the desktop program, by the build-time tool
# tarnix_embed_files (desktop/host/tools).
#
# tarnix_embed_page(<target> DIR <folder>)
#   A static library holding every file below <folder>, each compressed with
#   Brotli, keyed "/" + its path below the folder; it defines
#   tarnix::host::embedded_page_files().
# tarnix_embed_bytes(<out-var> NAME <symbol> FILE <file>)
#   A generated source that holds <file> as tarnix::host::<symbol>[] and
#   <symbol>_size; its path is put in <out-var>.

function(tarnix_embed_page target)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(NOT EXISTS ${ARG_DIR}/index.html)
    message(FATAL_ERROR "The page folder ${ARG_DIR} has no index.html")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE ${ARG_DIR} ${ARG_DIR}/*)
  list(SORT files)
  set(inputs "")
  foreach(file ${files})
    list(APPEND inputs ${ARG_DIR}/${file})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND tarnix_embed_files page ${out} ${ARG_DIR} ${files}
    DEPENDS tarnix_embed_files ${inputs}
    COMMENT "Compressing the page files of ${ARG_DIR}"
    VERBATIM)
  add_library(${target} STATIC ${out})
  tarnix_export_sources(${target} PRIVATE desktop/host/page_files.h)
endfunction()

function(tarnix_embed_bytes out_var)
  cmake_parse_arguments(ARG "" "NAME;FILE" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${ARG_NAME}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND tarnix_embed_files bytes ${out} ${ARG_NAME} ${ARG_FILE}
    DEPENDS tarnix_embed_files ${ARG_FILE}
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
