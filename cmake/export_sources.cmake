# tarnix_export_sources(<target> <PUBLIC|PRIVATE|INTERFACE> <path>...)
#
# Lets <target> (and, with PUBLIC or INTERFACE, whatever links it) include
# what lies below each <path>, a folder or a file of the source tree, by its
# path from the source root ("core/java/manage.h"), and nothing else of the
# tree. Each path is a symbolic link in an include folder of its own in the
# build tree, so a library that does not link another cannot include its
# headers.
function(tarnix_export_sources target scope)
  foreach(path ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "tarnix_export_sources(${target}): ${path} is not in the source tree")
    endif()
    string(REPLACE "/" "_" folder ${path})
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    set(link ${root}/${path})
    if(NOT IS_SYMLINK ${link})
      get_filename_component(parent ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${link} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()
