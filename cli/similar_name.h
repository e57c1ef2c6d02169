// The suggestion of a usage error: a known name close to what was typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnix::cli {

// A similar name among `candidates`, or empty when none is close. Letter case
// is ignored; a prefix of two or more characters counts as close.
std::string similar_name(std::string_view input, const std::vector<std::string>& candidates);

}  // namespace tarnix::cli
