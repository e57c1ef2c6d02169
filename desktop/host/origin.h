// The host's reserved local origin, which serves the embedded page files.
#pragma once

#include <string_view>

namespace tarnix::host {

#ifdef _WIN32
// WebView2 serves the host's files on a name of its own under plain http.
inline constexpr std::string_view kPageOrigin = "http://tarnix.localhost";
#else
// WebKit cannot take over http: the origin is a scheme of the host's own.
inline constexpr std::string_view kPageScheme = "tarnix";
inline constexpr std::string_view kPageOrigin = "tarnix://localhost";
#endif

// True for the origin itself and any address below it (kPageOrigin + "/...",
// with a query or fragment); false for every other origin, including look-alikes
// such as kPageOrigin + ".example" or kPageOrigin + ":8080".
bool is_page_origin(std::string_view uri);

}  // namespace tarnix::host
