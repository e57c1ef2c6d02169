/*
 * Suggests the closest known name for a mistyped argument or subcommand. similar_name scores each
 * candidate with a case-insensitive edit distance that counts an adjacent swap as one edit, lowers
 * the score of a candidate that the input begins, and keeps the lowest score within a limit set by
 * the shorter length.
 */
#include "cli/similar_name.h"

#include <algorithm>
#include <cstddef>

#include "core/text/case.h"

namespace tarnix::cli {
namespace {

int lowered(char c) { return static_cast<unsigned char>(text::ascii_lower(c)); }

// Edit distance with adjacent transpositions counted as one edit.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = lowered(a[i - 1]) == lowered(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // An adjacent swap costs one edit: "hlep" against "help" gives 1, not 2.
      if (i > 1 && j > 1 && lowered(a[i - 1]) == lowered(b[j - 2]) && lowered(a[i - 2]) == lowered(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

std::string similar_name(std::string_view input, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t best_distance = static_cast<std::size_t>(-1);
  for (const auto& c : candidates) {
    std::size_t d = edit_distance(input, c);
    // A prefix of two or more characters names its command well enough.
    if (input.size() >= 2 && input.size() < c.size() &&
        edit_distance(input, std::string_view(c).substr(0, input.size())) == 0) {
      // A strict prefix of two or more characters scores at most 1, so "ver" matches "version"
      // despite a distance of 4.
      d = std::min<std::size_t>(d, 1);
    }
    // The allowed distance is a third of the shorter length, at least 1: "versoin" may be 2 from
    // "version" (7 / 3 = 2).
    const std::size_t limit = std::max<std::size_t>(1, std::min(input.size(), c.size()) / 3);
    // Strict < keeps the earlier candidate on a tie; when no candidate passes, the result stays
    // empty.
    if (d <= limit && d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace tarnix::cli
