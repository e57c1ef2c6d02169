// The fake's controller and web view (one of each per process), and the
// responses that the environment makes for the host.
#pragma once

#include <string>

#include "tests/desktop/win32/fake_webview2/fake_webview2.h"

namespace fake {

ComPtr<ICoreWebView2Controller> make_controller(ICoreWebView2Environment* environment, HWND parent);

ComPtr<ICoreWebView2WebResourceResponse> make_response(IStream* content, int status, std::string reason,
                                                       std::string headers);

}  // namespace fake
