// The script that the host adds at the start of every document of `main`:
// it defines window.__TARNIX__.invoke(cmd, args).
#pragma once

#include <string>
#include <string_view>

namespace tarnix::host {

// The name of the web view's script message handler that carries requests.
inline constexpr std::string_view kBridgeChannel = "tarnix";

// WebKit's: each request is posted to the message handler kBridgeChannel,
// whose promise gives the reply's JSON text.
const std::string& bridge_script();

// WebView2's: each request is posted with window.chrome.webview.postMessage as
// the text {"id":N,"cmd":...,"args":...}; the reply comes back as a web
// message {"id":N,"ok":...} (JSON, parsed by the web view in the order it was
// written). Runs in the top frame only.
const std::string& webview2_bridge_script();

}  // namespace tarnix::host
