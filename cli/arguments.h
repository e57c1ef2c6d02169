// The process's arguments as UTF-8, marked when the system gave one that is
// not valid text.
#pragma once

#include <string>
#include <vector>

#include "cli/parser.h"

namespace tarnix::cli {

// From UTF-16 (Windows): an unpaired surrogate makes the argument invalid.
std::vector<Arg> arguments_from_utf16(const std::vector<std::u16string>& args);

// From bytes (other systems): invalid UTF-8 makes the argument invalid.
std::vector<Arg> arguments_from_bytes(const std::vector<std::string>& args);

}  // namespace tarnix::cli
