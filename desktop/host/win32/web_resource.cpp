/*
 * Turns a page answer into the status, reason and CRLF-joined header text that a WebView2 response
 * takes.
 */
#include "desktop/host/win32/web_resource.h"

#include "desktop/host/win32/text.h"

namespace tarnix::host::win32 {

WebResource web_resource(const PageAnswer& answer) {
  // A failed answer drops its own headers.
  if (!answer.ok) return {500, L"Internal Server Error", L"Content-Type: text/plain; charset=utf-8"};
  std::wstring headers;
  for (const auto& [name, value] : answer.headers) {
    if (!headers.empty()) headers += L"\r\n";
    headers += wide(name) + L": " + wide(value);
  }
  return {200, L"OK", headers};
}

}  // namespace tarnix::host::win32
