/*
 * Proposes an alias such as "java21" for a JDK folder and keeps it unique among the taken aliases.
 * The alias comes from the detected version when there is one, and otherwise from a major number
 * found in the lower-cased path. hint_argument then quotes an alias for pasting into a shell.
 */
#include "core/java/alias.h"

#include <array>

#include "core/text/case.h"
#include "core/text/split.h"

namespace tarnix {
namespace {

// Tried from highest to lowest, so when a path names several of these majors the highest one wins.
constexpr std::array<int, 15> kMajors = {24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 8};

}  // namespace

std::string suggest_alias(std::string_view path, const std::optional<std::string>& version) {
  if (version) {
    // The first dot-separated piece; for "1.x" versions the second, or 8
    // when there is none.
    const std::string_view v = *version;
    const std::size_t dot = v.find('.');
    // For "1.8.0_392" the first piece is "1", so the second, "8", gives "java8". "17.0.2" gives
    // "java17", and a bare "1" gives "java8".
    std::string_view piece = v.substr(0, dot);
    if (piece == "1") {
      piece = dot == std::string_view::npos ? std::string_view("8") : v.substr(dot + 1);
      piece = piece.substr(0, piece.find('.'));
    }
    std::string alias = "java";
    alias.append(piece);
    return alias;
  }
  const std::string lower = text::to_lower(path);
  for (int major : kMajors) {
    const std::string n = std::to_string(major);
    const std::string patterns[] = {"-" + n + ".", "-" + n + "\\", "_" + n + ".", "jdk" + n, "jdk-" + n, "jdk " + n};
    for (const auto& p : patterns)
      if (text::contains(lower, p)) return "java" + n;
  }
  return "java";
}

std::string unique_alias(const std::string& base, const std::unordered_set<std::string>& taken) {
  if (!taken.count(base)) return base;
  // Counts up from 2: with "java21" and "java21-2" taken, the result is "java21-3".
  for (unsigned long n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!taken.count(candidate)) return candidate;
  }
}

std::string hint_argument(std::string_view alias) {
  const bool plain = !alias.empty() && alias.find_first_not_of(
                                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                           "0123456789._+:/=-") == std::string_view::npos;
  std::string out = !alias.empty() && alias.front() == '-' ? "-- " : "";
  if (plain) return out.append(alias);
  out += '"';
  std::size_t backslashes = 0;
  for (char c : alias) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes stand for themselves unless a quote follows them.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  out += '"';
  return out;
}

}  // namespace tarnix
