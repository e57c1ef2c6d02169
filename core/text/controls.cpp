/*
 * Finds control and invisible format characters in UTF-8 text and makes controls visible.
 * first_control and first_control_or_format share one scan that decodes each character with
 * decode_utf8 and tests only valid ones, so stray bytes never match; visible_controls makes the
 * same walk but rewrites each control as an escape.
 */
#include "core/text/controls.h"

#include <cstdio>

#include "core/text/code_ranges.h"
#include "core/text/hex.h"
#include "core/text/utf.h"

namespace tarnix::text {
namespace {

// in_ranges binary-searches this table, so the generated ranges must stay in code point order and
// must not overlap.
constexpr CodeRange kFormatTable[] = {
#include "format_table.inc"
};

template <class Test>
std::optional<char32_t> first_character(std::string_view s, Test test) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8(s, i);
    if (d.valid && test(d.c)) return d.c;
    // An invalid sequence is skipped by its whole length and never tested.
    i += d.length;
  }
  return std::nullopt;
}

}  // namespace

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool is_invisible_format(char32_t c) { return in_ranges(kFormatTable, c); }

std::optional<char32_t> first_control(std::string_view s) { return first_character(s, is_control); }

std::optional<char32_t> first_control_or_format(std::string_view s) {
  return first_character(s, [](char32_t c) { return is_control(c) || is_invisible_format(c); });
}

std::string visible_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8(s, i);
    if (d.valid && is_control(d.c)) {
      const auto v = static_cast<unsigned>(d.c);
      out += "\\x";
      out += hex_digit(v >> 4);
      out += hex_digit(v);
    } else {
      // Invalid sequences and all other characters are copied byte for byte.
      out.append(s.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

std::string code_point_name(char32_t c) {
  char code[16];
  // "%04X" pads to at least four digits: ESC (0x1B) gives "U+001B", 0x1F600 gives "U+1F600".
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

}  // namespace tarnix::text
