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
#
# The tool runs on the build machine. The native build makes it as the
# target tarnix_embed_files (desktop/host); a cross-build compiles it here
# with the build machine's own C++ compiler and Brotli encoder.

if(CMAKE_CROSSCOMPILING)
  set(TARNIX_EMBED_TOOL ${CMAKE_BINARY_DIR}/build_tools/tarnix_embed_files)
  if(NOT TARGET tarnix_embed_tool)
    find_program(TARNIX_BUILD_CXX NAMES c++ g++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(_tarnix_embed_source ${PROJECT_SOURCE_DIR}/desktop/host/tools/embed_files.cpp)
    add_custom_command(
      OUTPUT ${TARNIX_EMBED_TOOL}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build_tools
      COMMAND ${TARNIX_BUILD_CXX} -std=c++20 -O2 -o ${TARNIX_EMBED_TOOL} ${_tarnix_embed_source} -lbrotlienc
      DEPENDS ${_tarnix_embed_source}
      COMMENT "Building the page-file embedding tool for the build machine"
      VERBATIM)
    add_custom_target(tarnix_embed_tool DEPENDS ${TARNIX_EMBED_TOOL})
  endif()
  set(tool_depends ${TARNIX_EMBED_TOOL} tarnix_embed_tool)
else()
  set(TARNIX_EMBED_TOOL tarnix_embed_files)
  set(tool_depends tarnix_embed_files)
endif()
# Seen by the functions below from whichever folder calls them.
set(TARNIX_EMBED_TOOL ${TARNIX_EMBED_TOOL} CACHE INTERNAL "")
set(TARNIX_EMBED_TOOL_DEPENDS ${tool_depends} CACHE INTERNAL "")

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
    COMMAND ${TARNIX_EMBED_TOOL} page ${out} ${ARG_DIR} ${files}
    DEPENDS ${TARNIX_EMBED_TOOL_DEPENDS} ${inputs}
    COMMENT "Compressing the page files of ${ARG_DIR}"
    VERBATIM)
  add_library(${target} STATIC ${out})
endfunction()

function(tarnix_embed_bytes out_var)
  cmake_parse_arguments(ARG "" "NAME;FILE" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${ARG_NAME}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${TARNIX_EMBED_TOOL} bytes ${out} ${ARG_NAME} ${ARG_FILE}
    DEPENDS ${TARNIX_EMBED_TOOL_DEPENDS} ${ARG_FILE}
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
