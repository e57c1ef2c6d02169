// Finding a program on the process's own search path with the system's `where`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

// The first line that the system's `where` prints for `name`, trimmed; none
// when `where` cannot be started, fails, or prints an empty first line.
std::optional<std::string> find_on_path(std::string_view name);

}  // namespace tarnix
