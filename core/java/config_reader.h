// Reading the text of config.json.
#pragma once

#include <string>
#include <string_view>

#include "core/expected.h"
#include "core/java/records.h"

namespace tarnix {

// Parses the text of config.json (a byte-order mark is skipped). On failure,
// the error text is a one-line description followed by " at line L column C".
Expected<Config, std::string> parse_config(std::string_view text);

}  // namespace tarnix
