// Inside the Win32 host: what the window, the web view and the bridge share.
#pragma once

#include <functional>
#include <memory>

#include "desktop/host/host.h"
#include "desktop/host/page_host.h"
#include "desktop/host/win32/child_web_view.h"
#include "desktop/host/win32/main_window.h"

namespace tarnix::host {

struct Host::State {
  AppContext context;
  std::function<void(Host&)> page_loaded;
  bool page_loaded_called = false;
  std::unique_ptr<PageHost> page;  // refers to `context`
  win32::WebViewFactory make_view;
  // Runs once the loop runs, before the window is made; throws HostError to
  // end start-up (the WebView2 runtime check).
  std::function<void()> before_window;
  UINT dpi = 0;  // 0: the display's

  Host* self = nullptr;
  bool com_initialised = false;
  std::unique_ptr<win32::TaskWindow> tasks;  // the way back to the main thread
  std::unique_ptr<win32::MainWindow> window;
  std::unique_ptr<win32::ChildWebView> view;
  int exit_status = 0;
};

}  // namespace tarnix::host
