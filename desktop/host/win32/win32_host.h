// The Win32 host built around a web view of the caller's choice (tests use a
// fake one behind the seam), and its window, for programs and tests that look
// at the desk from outside its page.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "desktop/host/host.h"
#include "desktop/host/win32/child_web_view.h"

namespace tarnix::host::win32 {

// As HostBuilder::build, with `make_view` making the web view, at `dpi` (0:
// the display's). COM is initialised in a single-threaded apartment on the
// calling thread, which becomes the main thread. `before_window`, when
// given, runs once the loop runs, before the window is made, and throws
// HostError to end start-up. Throws HostError.
std::unique_ptr<Host> build_host(const HostBuilder& builder, AppContext context, WebViewFactory make_view, UINT dpi = 0,
                                 std::function<void()> before_window = {});

HWND main_window(const Host& host);  // null before the window exists and after it is gone
WebView* main_web_view(const Host& host);

}  // namespace tarnix::host::win32
