// A page file as WebView2 takes it: the response's status and header text.
#pragma once

#include <string>

#include "desktop/host/page_request.h"

namespace tarnix::host::win32 {

struct WebResource {
  int status;            // 200, or 500 for a damaged file
  std::wstring reason;   // "OK" or "Internal Server Error"
  std::wstring headers;  // "Name: value" lines joined by CRLF
};

WebResource web_resource(const PageAnswer& answer);

}  // namespace tarnix::host::win32
