# The resources of the Windows desk program (desktop/host/win32/resources).
#
# tarnix_desk_resources(<target>)
#   Makes <target> a GUI program (no console) carrying the application icon,
#   made at build time from the page's logo, the version block and the
#   manifest.

find_program(TARNIX_CONVERT NAMES convert PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(TARNIX_CONVERT NAMES convert NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(TARNIX_ICOTOOL NAMES icotool NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(tarnix_desk_resources target)
  set(TARNIX_DESK_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/desktop/host/win32/resources)
  set(TARNIX_DESK_LOGO ${PROJECT_SOURCE_DIR}/desktop/ui/src/assets/app-logo.png)
  set(out ${CMAKE_BINARY_DIR}/desk_resources)
  set(TARNIX_DESK_ICON ${out}/orvane_desktop.ico)
  set(TARNIX_DESK_MANIFEST ${out}/orvane_desktop.manifest)
  if(NOT TARGET tarnix_desk_icon)
    file(MAKE_DIRECTORY ${out})
    add_custom_command(
      OUTPUT ${TARNIX_DESK_ICON}
      COMMAND ${CMAKE_COMMAND} -DCONVERT=${TARNIX_CONVERT} -DICOTOOL=${TARNIX_ICOTOOL} -DLOGO=${TARNIX_DESK_LOGO}
              -DOUT=${TARNIX_DESK_ICON} -P ${TARNIX_DESK_RESOURCE_DIR}/make_icon.cmake
      DEPENDS ${TARNIX_DESK_LOGO} ${TARNIX_DESK_RESOURCE_DIR}/make_icon.cmake
      COMMENT "Making the application icon from the page's logo"
      VERBATIM)
    add_custom_target(tarnix_desk_icon DEPENDS ${TARNIX_DESK_ICON})
    configure_file(${TARNIX_DESK_RESOURCE_DIR}/orvane_desktop.manifest.in ${TARNIX_DESK_MANIFEST} @ONLY)
    configure_file(${TARNIX_DESK_RESOURCE_DIR}/orvane_desktop.rc.in ${out}/orvane_desktop.rc @ONLY)
  endif()
  target_sources(${target} PRIVATE ${out}/orvane_desktop.rc)
  set_source_files_properties(${out}/orvane_desktop.rc TARGET_DIRECTORY ${target} PROPERTIES
                              OBJECT_DEPENDS "${TARNIX_DESK_ICON};${TARNIX_DESK_MANIFEST}")
  add_dependencies(${target} tarnix_desk_icon)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
