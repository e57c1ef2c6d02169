// Writing JSON text by hand, where the layout is fixed by the file it writes.
#pragma once

#include <string>
#include <string_view>

namespace tarnix::json {

// Appends `s` as a JSON string: '"', '\\' and the control characters
// escaped (\b \t \n \f \r, else \u00xx), every other byte unchanged.
void append_string(std::string& out, std::string_view s);

}  // namespace tarnix::json
