/*
 * Splits text at a separator or into lines, and trims and picks apart path strings. Every result
 * is a view into the input, so the input must outlive it.
 */
#include "core/text/split.h"

namespace tarnix::text {

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      // This is the piece after the last separator, which is empty when s ends with one: "a,,b,"
      // gives "a", "", "b", "".
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    out.push_back(first_line(s));
    const std::size_t pos = s.find('\n');
    // This steps past the '\n', or to the end when there is none. So "a\r\nb\n" yields "a" and
    // "b", and no empty third line.
    s.remove_prefix(pos == std::string_view::npos ? s.size() : pos + 1);
  }
  return out;
}

std::string_view first_line(std::string_view s) {
  const std::size_t pos = s.find('\n');
  // Without a '\n' the text comes back whole, including any final '\r'.
  if (pos == std::string_view::npos) return s;
  std::string_view line = s.substr(0, pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view trim_trailing_separators(std::string_view s) {
  while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.remove_suffix(1);
  return s;
}

std::string_view last_path_part(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  // A path that ends in a separator, such as "jdk/bin/", gives an empty part.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// substr clamps its length, so a prefix longer than s compares unequal instead of throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view s, std::string_view needle) { return s.find(needle) != std::string_view::npos; }

}  // namespace tarnix::text
