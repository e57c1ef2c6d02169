# The Microsoft Edge WebView2 SDK for the Windows build of Tarnix Desk.
#
# The SDK is a NuGet package that scripts/setup.sh restores from the
# restore-only project cmake/webview2/webview2.csproj into a packages folder
# outside the sources (TARNIX_WEBVIEW2_PACKAGES). Nothing of it is committed.
#
# Gives:
#   TARNIX_WEBVIEW2_FOUND        ON when the SDK is there
#   tarnix_webview2              INTERFACE target: the SDK's headers as system
#                                headers, with what MinGW lacks to use them;
#                                include "webview2_mingw.h", not <WebView2.h>
#   TARNIX_WEBVIEW2_HEADER       the SDK's WebView2.h
#   tarnix_webview2_ship(<tgt>)  copies WebView2Loader.dll and its licence
#                                beside <tgt>'s executable
#
# Without the SDK the Windows desk is left out with one line; when the CI
# environment variable is set, a missing SDK fails the configure.

file(READ ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2.csproj _tarnix_wv2_project)
string(REGEX MATCH "Include=\"Microsoft.Web.WebView2\" Version=\"\\[([0-9.]+)\\]\"" _ "${_tarnix_wv2_project}")
set(TARNIX_WEBVIEW2_VERSION ${CMAKE_MATCH_1})
if(NOT TARNIX_WEBVIEW2_VERSION)
  message(FATAL_ERROR "cmake/webview2/webview2.csproj names no exact Microsoft.Web.WebView2 version")
endif()

set(TARNIX_WEBVIEW2_PACKAGES "$ENV{HOME}/.cache/tarnix/nuget" CACHE PATH
    "NuGet packages folder into which scripts/setup.sh restores the WebView2 SDK")
set(_tarnix_wv2_root ${TARNIX_WEBVIEW2_PACKAGES}/microsoft.web.webview2/${TARNIX_WEBVIEW2_VERSION})
set(_tarnix_wv2_header ${_tarnix_wv2_root}/build/native/include/WebView2.h)
set(_tarnix_wv2_dll ${_tarnix_wv2_root}/build/native/x64/WebView2Loader.dll)
set(_tarnix_wv2_licence ${_tarnix_wv2_root}/LICENSE.txt)

set(TARNIX_WEBVIEW2_FOUND OFF)
if(EXISTS ${_tarnix_wv2_header} AND EXISTS ${_tarnix_wv2_dll} AND EXISTS ${_tarnix_wv2_licence})
  set(TARNIX_WEBVIEW2_FOUND ON)
elseif(DEFINED ENV{CI})
  message(FATAL_ERROR "The WebView2 SDK ${TARNIX_WEBVIEW2_VERSION} is not in ${TARNIX_WEBVIEW2_PACKAGES}: "
                      "run scripts/setup.sh (it needs dotnet)")
else()
  message(STATUS "Tarnix Desk for Windows is left out: the WebView2 SDK ${TARNIX_WEBVIEW2_VERSION} is not in "
                 "${TARNIX_WEBVIEW2_PACKAGES} (scripts/setup.sh restores it when dotnet is installed)")
  return()
endif()

# MinGW's headers: the SDK asks for "EventToken.h", MinGW has "eventtoken.h";
# and MinGW's MIDL_INTERFACE defines no interface identifiers, so each
# interface's identifier is declared from the header's own MIDL_INTERFACE
# line, which makes __uuidof, IID_PPV_ARGS and ComPtr work.
set(_tarnix_wv2_include ${CMAKE_BINARY_DIR}/webview2/include)
file(MAKE_DIRECTORY ${_tarnix_wv2_include})
file(CONFIGURE OUTPUT ${_tarnix_wv2_include}/EventToken.h
     CONTENT "#pragma once\n#include <eventtoken.h>\n")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tarnix_wv2_header})
file(READ ${_tarnix_wv2_header} _tarnix_wv2_text)
string(REGEX MATCHALL "MIDL_INTERFACE\\(\"[0-9a-fA-F-]+\"\\)[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*" _tarnix_wv2_interfaces
       "${_tarnix_wv2_text}")
set(_tarnix_wv2_decls "")
set(_tarnix_wv2_count 0)
foreach(entry IN LISTS _tarnix_wv2_interfaces)
  if(NOT entry MATCHES "\"([0-9a-fA-F]+)-([0-9a-fA-F]+)-([0-9a-fA-F]+)-([0-9a-fA-F][0-9a-fA-F])([0-9a-fA-F][0-9a-fA-F])-([0-9a-fA-F]+)\"\\)[ \t\r\n]+([A-Za-z0-9_]+)")
    message(FATAL_ERROR "Unreadable interface identifier in WebView2.h: ${entry}")
  endif()
  set(name ${CMAKE_MATCH_7})
  set(node ${CMAKE_MATCH_6})
  string(LENGTH "${node}" node_length)
  if(NOT node_length EQUAL 12)
    message(FATAL_ERROR "Unreadable interface identifier in WebView2.h: ${entry}")
  endif()
  set(decl "__CRT_UUID_DECL(${name}, 0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, 0x${CMAKE_MATCH_3}, 0x${CMAKE_MATCH_4}, 0x${CMAKE_MATCH_5}")
  foreach(i RANGE 0 10 2)
    string(SUBSTRING "${node}" ${i} 2 byte)
    string(APPEND decl ", 0x${byte}")
  endforeach()
  string(APPEND _tarnix_wv2_decls "${decl})\n")
  math(EXPR _tarnix_wv2_count "${_tarnix_wv2_count} + 1")
endforeach()
if(_tarnix_wv2_count EQUAL 0)
  message(FATAL_ERROR "No MIDL_INTERFACE in ${_tarnix_wv2_header}")
endif()
file(CONFIGURE OUTPUT ${_tarnix_wv2_include}/webview2_mingw.h
     CONTENT "// Generated from the WebView2 SDK ${TARNIX_WEBVIEW2_VERSION}'s WebView2.h by cmake/webview2.cmake.\n#pragma once\n#include <WebView2.h>\n\n${_tarnix_wv2_decls}"
     @ONLY)

add_library(tarnix_webview2 INTERFACE)
target_include_directories(tarnix_webview2 SYSTEM INTERFACE ${_tarnix_wv2_include} ${_tarnix_wv2_root}/build/native/include)
target_link_libraries(tarnix_webview2 INTERFACE ole32 oleaut32 uuid)
message(STATUS "WebView2 SDK ${TARNIX_WEBVIEW2_VERSION}: ${_tarnix_wv2_root} (${_tarnix_wv2_count} interfaces)")

set(TARNIX_WEBVIEW2_HEADER ${_tarnix_wv2_header})
set(TARNIX_WEBVIEW2_LOADER_DLL ${_tarnix_wv2_dll})
set(TARNIX_WEBVIEW2_LICENCE ${_tarnix_wv2_licence})
function(tarnix_webview2_ship target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARNIX_WEBVIEW2_LOADER_DLL} $<TARGET_FILE_DIR:${target}>/WebView2Loader.dll
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARNIX_WEBVIEW2_LICENCE} $<TARGET_FILE_DIR:${target}>/WebView2Loader.LICENSE.txt
    VERBATIM)
endfunction()
