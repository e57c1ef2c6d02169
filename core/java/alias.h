// Proposing an alias for a JDK folder and making one unique.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tarnix {

std::string suggest_alias(std::string_view path, const std::optional<std::string>& version);

std::string unique_alias(const std::string& base, const std::unordered_set<std::string>& taken);

}  // namespace tarnix
