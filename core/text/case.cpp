#include "core/text/case.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/text/code_ranges.h"
#include "core/text/utf.h"

namespace tarnix::text {
namespace {

struct LowerPair {
  char32_t from;
  char32_t to;
};

constexpr LowerPair kLowerTable[] = {
#include "lower_table.inc"
};

constexpr CodeRange kWordTable[] = {
#include "word_table.inc"
};

char32_t simple_lower(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(ascii_lower(static_cast<char>(c)));
  const auto* end = std::end(kLowerTable);
  const auto* it =
      std::lower_bound(std::begin(kLowerTable), end, c, [](const LowerPair& p, char32_t v) { return p.from < v; });
  return (it != end && it->from == c) ? it->to : c;
}

// Letters and marks for the final-sigma context; an approximation by the
// properties that matter for Greek text: cased letters are those with a case
// mapping either way, case-ignorable are combining marks and a few
// punctuation marks.
bool is_case_ignorable(char32_t c) {
  return c == 0x27 || c == 0x2E || c == 0x3A || c == 0x5E || c == 0x60 || c == 0xA8 || c == 0xAD || c == 0xAF ||
         c == 0xB4 || c == 0xB7 || c == 0xB8 || c == 0x2019 || (c >= 0x0300 && c <= 0x036F) ||
         (c >= 0x0483 && c <= 0x0489) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x02B0 && c <= 0x02FF);
}

bool is_cased(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c < 0x80) return false;
  if (simple_lower(c) != c) return true;
  // A lower-case letter is the target of some mapping.
  for (const auto& p : kLowerTable)
    if (p.to == c) return true;
  return false;
}

// One decoded character, or one byte of an invalid sequence (not valid).
struct Unit {
  char32_t c;
  bool valid;
};

std::vector<Unit> decode_all(std::string_view s) {
  std::vector<Unit> out;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8(s, i);
    if (d.valid) {
      out.push_back({d.c, true});
    } else {
      for (std::size_t k = 0; k < d.length; ++k) out.push_back({static_cast<unsigned char>(s[i + k]), false});
    }
    i += d.length;
  }
  return out;
}

// For the final-sigma context: whether the first character at `j`, `j + 1`,
// ... (or `j`, `j - 1`, ... when `backwards`) that is not case-ignorable is a
// cased letter. An invalid byte ends the search.
bool cased_next(const std::vector<Unit>& cs, std::size_t j, bool backwards) {
  for (; j < cs.size(); backwards ? --j : ++j) {  // past the front, j wraps to a huge value
    if (!cs[j].valid) return false;
    if (!is_case_ignorable(cs[j].c)) return is_cased(cs[j].c);
  }
  return false;
}

}  // namespace

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string to_lower(std::string_view s) {
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_lower(s);
  std::string out;
  out.reserve(s.size());
  const std::vector<Unit> cs = decode_all(s);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const char32_t c = cs[i].c;
    if (!cs[i].valid) {
      out.push_back(static_cast<char>(c));  // raw byte, passed through
    } else if (c == 0x0130) {               // capital I with dot above: "i" and a combining dot
      append_utf8(out, 0x69);
      append_utf8(out, 0x307);
    } else if (c == 0x03A3) {  // capital sigma: final form at the end of a word
      const bool final = cased_next(cs, i - 1, true) && !cased_next(cs, i + 1, false);
      append_utf8(out, final ? 0x03C2 : 0x03C3);
    } else {
      append_utf8(out, simple_lower(c));
    }
  }
  return out;
}

bool is_word_character(char32_t c) {
  if (c < 0x80) return c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return in_ranges(kWordTable, c);
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    const Decoded d = decode_utf8(s, start);
    if (!d.valid || !is_unicode_space(d.c)) break;
    start += d.length;
  }
  // From the back: find where each last character starts.
  std::size_t end = s.size();
  while (end > start) {
    std::size_t k = end - 1;
    while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && end - k < 4) --k;
    const Decoded d = decode_utf8(s, k);
    if (!d.valid || k + d.length != end || !is_unicode_space(d.c)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

}  // namespace tarnix::text
