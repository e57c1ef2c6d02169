#include "core/java/alias.h"

#include <array>

#include "core/text.h"

namespace tarnix {
namespace {

constexpr std::array<int, 15> kMajors = {24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 8};

}  // namespace

std::string suggest_alias(std::string_view path, const std::optional<std::string>& version) {
  if (version) {
    const auto pieces = text::split(*version, '.');
    std::string_view piece = pieces[0];
    if (piece == "1") piece = pieces.size() > 1 ? pieces[1] : std::string_view("8");
    return "java" + std::string(piece);
  }
  const std::string lower = text::to_lower(path);
  for (int major : kMajors) {
    const std::string n = std::to_string(major);
    const std::string patterns[] = {"-" + n + ".", "-" + n + "\\", "_" + n + ".",
                                    "jdk" + n,     "jdk-" + n,     "jdk " + n};
    for (const auto& p : patterns)
      if (text::contains(lower, p)) return "java" + n;
  }
  return "java";
}

std::string unique_alias(const std::string& base, const std::unordered_set<std::string>& taken) {
  if (!taken.count(base)) return base;
  for (unsigned long n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!taken.count(candidate)) return candidate;
  }
}

}  // namespace tarnix
