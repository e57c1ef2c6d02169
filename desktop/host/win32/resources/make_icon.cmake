# Makes the application icon from the page's logo, at build time:
#   cmake -DCONVERT=... -DICOTOOL=... -DLOGO=app-logo.png -DOUT=icon.ico -P make_icon.cmake
# Six images, 16, 24, 32, 48, 64 and 256 pixels square, 32-bit with alpha;
# the 256-pixel one stored as PNG, as Windows expects.
set(sizes 16 24 32 48 64)
get_filename_component(work ${OUT} DIRECTORY)
set(images "")
foreach(size ${sizes} 256)
  set(png ${work}/icon-${size}.png)
  execute_process(COMMAND ${CONVERT} ${LOGO} -background none -resize ${size}x${size} PNG32:${png}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CONVERT} could not scale ${LOGO} to ${size} pixels")
  endif()
  if(size EQUAL 256)
    list(APPEND images -r ${png})
  else()
    list(APPEND images ${png})
  endif()
endforeach()
execute_process(COMMAND ${ICOTOOL} -c -o ${OUT}.tmp ${images} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ICOTOOL} could not make ${OUT}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
