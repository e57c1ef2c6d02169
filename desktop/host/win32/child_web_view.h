// The web view inside the Win32 window `main`, behind the host's seam: it
// fills the window's client area.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "desktop/host/web_view.h"
#include "desktop/host/win32/main_window.h"

namespace tarnix::host::win32 {

class ChildWebView : public WebView {
 public:
  explicit ChildWebView(HWND parent) : parent_(parent) {}

  // The area of the parent's client area to fill.
  virtual void set_bounds(const RECT& client) = 0;

  HWND parent() const { return parent_; }

  // Set by the host: the web view could not be made after all (WebView2
  // makes it asynchronously); the text describes why.
  std::function<void(const std::string& why)> on_failure;

 private:
  HWND parent_;
};

// Makes the web view of the window `parent`. `loaded` is called once a
// document of the page has finished loading.
using WebViewFactory =
    std::function<std::unique_ptr<ChildWebView>(HWND parent, WebViewEvents& events, std::function<void()> loaded)>;

}  // namespace tarnix::host::win32
