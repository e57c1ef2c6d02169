// Tables of code point ranges, as the build generates them from the Unicode
// character database.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace tarnix::text {

struct CodeRange {
  char32_t from;
  char32_t to;
};

// Whether `c` lies in one of the ranges, which are in code point order and do
// not overlap.
template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
  const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                    [](char32_t v, const CodeRange& r) { return v < r.from; });
  return it != std::begin(ranges) && c <= std::prev(it)->to;
}

}  // namespace tarnix::text
