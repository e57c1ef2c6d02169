// The seam's web view on Microsoft Edge WebView2: a controller in the window
// `main` whose page files, navigations and messages go to the portable host.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/host/win32/child_web_view.h"
#include "desktop/host/win32/webview2_loader.h"

namespace tarnix::host::win32 {

struct WebView2Options {
  std::wstring user_data_folder;  // under the user's local application data
  bool dev_tools = false;
  bool zoom_keys = false;
};

// The folder of the web view's data: %LOCALAPPDATA%\{identifier}.
std::wstring user_data_folder(const std::string& identifier);

// Starts creating the web view; scripts, the page and the bounds given before
// it is ready are applied once it is. Throws HostError when the environment
// cannot even be started.
std::unique_ptr<ChildWebView> make_webview2_view(const WebView2Loader& loader, const WebView2Options& options,
                                                 HWND parent, WebViewEvents& events, std::function<void()> loaded);

}  // namespace tarnix::host::win32
