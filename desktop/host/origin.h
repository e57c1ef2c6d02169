// The host's reserved local origin, which serves the embedded page files.
#pragma once

#include <string_view>

namespace tarnix::host {

inline constexpr std::string_view kPageScheme = "tarnix";
inline constexpr std::string_view kPageOrigin = "tarnix://localhost";

// True for the origin itself and any address below it ("tarnix://localhost/...",
// with a query or fragment); false for every other origin, including look-alikes
// such as "tarnix://localhost.example" or "tarnix://localhost:8080".
bool is_page_origin(std::string_view uri);

}  // namespace tarnix::host
