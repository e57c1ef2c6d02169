// The script that the host adds at the start of every document of `main`:
// it defines window.__TARNIX__.invoke(cmd, args).
#pragma once

#include <string>
#include <string_view>

namespace tarnix::host {

// The name of the web view's script message handler that carries requests.
inline constexpr std::string_view kBridgeChannel = "tarnix";

const std::string& bridge_script();

}  // namespace tarnix::host
