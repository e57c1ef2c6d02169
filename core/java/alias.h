// Proposing an alias for a JDK folder and making one unique.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tarnix {

std::string suggest_alias(std::string_view path, const std::optional<std::string>& version);

std::string unique_alias(const std::string& base, const std::unordered_set<std::string>& taken);

// An alias as it is typed after a subcommand in a hint, so that the hint works
// when pasted into CMD, PowerShell or a POSIX shell: as it is when it holds
// only letters, digits and "._+:/=-"; else in double quotes, a '"' written as
// \" and the backslashes before it or at the end doubled (the Windows
// command-line rules). One that starts with '-' follows "-- ", so that it is
// not read as an option.
std::string hint_argument(std::string_view alias);

}  // namespace tarnix
