#include "core/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace tarnix::text {
namespace {

// Texts are read eight bytes at a time where most of their bytes are plain
// ASCII: a word's bytes, and the constants that test all eight at once.
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;  // times a byte: that byte in all eight
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

struct LowerPair {
  char32_t from;
  char32_t to;
};

constexpr LowerPair kLowerTable[] = {
#include "lower_table.inc"
};

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `i`. Returns the number of bytes it takes; on an
// invalid sequence returns the length of its maximal invalid prefix (at least
// 1) and sets `ok` to false.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& c, bool& ok) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  ok = true;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ok = false;
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) {
      ok = false;
      return k;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char l = (k == 1) ? lo : 0x80;
    const unsigned char h = (k == 1) ? hi : 0xBF;
    if (b < l || b > h) {
      ok = false;
      return k;
    }
    c = (c << 6) | (b & 0x3F);
  }
  return len;
}

// Walks `s` one character at a time, calling step(i, n, c, ok) for the
// character (or maximal invalid sequence, `ok` false) of `n` bytes at `i`,
// until step returns false. Returns where the walk stopped: s.size() when it
// went through the whole text.
template <typename Step>
std::size_t walk(std::string_view s, Step step) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    bool ok = true;
    const std::size_t n = decode_one(s, i, c, ok);
    if (!step(i, n, c, ok)) break;
    i += n;
  }
  return i;
}

char32_t simple_lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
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

std::vector<char32_t> decode_all(std::string_view s, std::vector<bool>& valid) {
  std::vector<char32_t> out;
  walk(s, [&](std::size_t i, std::size_t n, char32_t c, bool ok) {
    if (ok) {
      out.push_back(c);
      valid.push_back(true);
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        out.push_back(static_cast<unsigned char>(s[i + k]));
        valid.push_back(false);
      }
    }
    return true;
  });
  return out;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// Lower-cases `t` in place when it is all ASCII, eight bytes at a time, and
// says whether it was; else `t` is left part done.
bool ascii_to_lower(std::string& t) {
  std::size_t i = 0;
  for (; t.size() - i >= 8; i += 8) {
    std::uint64_t w = load_word(t.data() + i);
    if (w & kHighBits) return false;
    // With no byte above 0x7F, the sums carry into no other byte: the high
    // bit of each says whether the byte is at least 'A', and above 'Z'.
    const std::uint64_t from_a = w + kEveryByte * (0x80 - 'A');
    const std::uint64_t past_z = w + kEveryByte * (0x80 - 'Z' - 1);
    w |= ((from_a & ~past_z) & kHighBits) >> 2;  // 0x20 into each capital
    std::memcpy(t.data() + i, &w, sizeof w);
  }
  for (; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) return false;
    if (c >= 'A' && c <= 'Z') t[i] = static_cast<char>(c + 32);
  }
  return true;
}

}  // namespace

std::string to_lower(std::string_view s) {
  if (std::string ascii(s); ascii_to_lower(ascii)) return ascii;
  std::string out;
  out.reserve(s.size());
  std::vector<bool> valid;
  const std::vector<char32_t> cs = decode_all(s, valid);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const char32_t c = cs[i];
    if (!valid[i]) {
      out.push_back(static_cast<char>(c));  // raw byte, passed through
      continue;
    }
    if (c == 0x0130) {  // capital I with dot above: "i" and a combining dot
      append_utf8(out, 0x69);
      append_utf8(out, 0x307);
      continue;
    }
    if (c == 0x03A3) {  // capital sigma: final form at the end of a word
      bool before = false;
      for (std::size_t j = i; j-- > 0;) {
        if (!valid[j]) break;
        if (is_case_ignorable(cs[j])) continue;
        before = is_cased(cs[j]);
        break;
      }
      bool after = false;
      for (std::size_t j = i + 1; j < cs.size(); ++j) {
        if (!valid[j]) break;
        if (is_case_ignorable(cs[j])) continue;
        after = is_cased(cs[j]);
        break;
      }
      append_utf8(out, (before && !after) ? 0x03C2 : 0x03C3);
      continue;
    }
    append_utf8(out, simple_lower(c));
  }
  return out;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
  // From the front.
  const std::size_t start =
      walk(s, [](std::size_t, std::size_t, char32_t c, bool ok) { return ok && is_unicode_space(c); });
  // From the back: find the start of each last character.
  std::size_t end = s.size();
  while (end > start) {
    std::size_t k = end - 1;
    while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && end - k < 4) --k;
    char32_t c = 0;
    bool ok = true;
    const std::size_t n = decode_one(s, k, c, ok);
    if (!ok || k + n != end || !is_unicode_space(c)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

std::string_view trim_trailing_separators(std::string_view s) {
  while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.remove_suffix(1);
  return s;
}

bool is_valid_utf8(std::string_view s) {
  // Runs of ASCII, the usual content, are passed over eight bytes at a time.
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.size() - i >= 8) {
      if ((load_word(s.data() + i) & kHighBits) == 0) {
        i += 8;
        continue;
      }
    }
    char32_t c = 0;
    bool ok = true;
    const std::size_t n = decode_one(s, i, c, ok);
    if (!ok) return false;
    i += n;
  }
  return true;
}

bool is_valid_utf16(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  walk(bytes, [&](std::size_t i, std::size_t n, char32_t, bool ok) {
    if (ok)
      out.append(bytes.substr(i, n));
    else
      append_utf8(out, kReplacement);
    return true;
  });
  return out;
}

std::string utf16_to_utf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        append_utf8(out, c);
        ++i;
      } else {
        append_utf8(out, kReplacement);
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::u16string utf16le_units(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  }
  return units;
}

std::string utf16le_bytes_to_utf8(std::string_view bytes) { return utf16_to_utf8(utf16le_units(bytes)); }

namespace {
void append_utf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}
}  // namespace

bool utf8_to_utf16(std::string_view s, std::u16string& out) {
  out.clear();
  return walk(s, [&](std::size_t, std::size_t, char32_t c, bool ok) {
           if (ok) append_utf16(out, c);
           return ok;
         }) == s.size();
}

std::u16string utf8_to_utf16_lossy(std::string_view s) {
  std::u16string out;
  walk(s, [&](std::size_t, std::size_t, char32_t c, bool ok) {
    append_utf16(out, ok ? c : kReplacement);
    return true;
  });
  return out;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t pos = s.find('\n', start);
    std::string_view line;
    if (pos == std::string_view::npos) {
      line = s.substr(start);
      start = s.size();
    } else {
      line = s.substr(start, pos - start);
      start = pos + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    out.push_back(line);
  }
  return out;
}

std::string_view first_line(std::string_view s) {
  const std::size_t pos = s.find('\n');
  if (pos == std::string_view::npos) return s;
  std::string_view line = s.substr(0, pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

namespace {

// The high bit of each byte of the result is set exactly where the byte of
// `w` is a control character (below 0x20). No carry crosses from one byte
// into the next.
std::uint64_t control_bytes(std::uint64_t w) {
  return ~(((w & kLowBits) + kEveryByte * (0x80 - 0x20)) | w) & kHighBits;
}

// The same where the byte is one that a JSON string must escape: a quote, a
// backslash or a control character.
std::uint64_t json_special_bytes(std::uint64_t w) {
  const auto zero_bytes = [](std::uint64_t x) { return ~(((x & kLowBits) + kLowBits) | x | kLowBits); };
  return zero_bytes(w ^ (kEveryByte * '"')) | zero_bytes(w ^ (kEveryByte * '\\')) | control_bytes(w);
}

bool is_json_special(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// The letter of a special byte's two-character escape; 0 for a control
// character written as \u00xx.
char short_escape(unsigned char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
  }
}

// Writes the escape of a special byte; returns its length.
std::size_t write_escape(unsigned char c, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out[0] = '\\';
  if (const char letter = short_escape(c); letter != 0) {
    out[1] = letter;
    return 2;
  }
  const char rest[] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
  std::memcpy(out + 1, rest, sizeof rest);
  return 6;
}

// How many bytes `c` takes in a JSON string.
std::size_t written_size(unsigned char c) {
  if (!is_json_special(c)) return 1;
  return short_escape(c) != 0 ? 2 : 6;
}

}  // namespace

std::size_t json_plain_run_end(std::string_view s, std::size_t from) {
  std::size_t k = from;
  if constexpr (std::endian::native == std::endian::little) {
    while (s.size() - k >= 8) {
      const std::uint64_t special = json_special_bytes(load_word(s.data() + k));
      if (special != 0) return k + static_cast<std::size_t>(std::countr_zero(special)) / 8;
      k += 8;
    }
  }
  while (k < s.size() && !is_json_special(static_cast<unsigned char>(s[k]))) ++k;
  return k;
}

void append_json_string(std::string& out, std::string_view s) {
  // The escaped length is counted first and the text then written in place,
  // eight bytes at a time: a long text with many escapes (a Path's
  // backslashes) costs one allocation and no append per run.
  const char* q = s.data();
  const char* const end = q + s.size();
  std::size_t length = s.size() + 2;
  for (; end - q >= 8; q += 8) {
    const std::uint64_t w = load_word(q);
    // One more byte for each: the high bits, moved down to ones and summed
    // into the top byte (at most eight, so no byte overflows).
    length += static_cast<std::size_t>(((json_special_bytes(w) >> 7) * kEveryByte) >> 56);
    if (control_bytes(w) != 0) {
      for (int k = 0; k < 8; ++k) {
        const auto c = static_cast<unsigned char>(q[k]);
        if (c < 0x20 && short_escape(c) == 0) length += 4;  // \u00xx: six bytes in all
      }
    }
  }
  for (; q < end; ++q) length += written_size(static_cast<unsigned char>(*q)) - 1;

  const std::size_t start = out.size();
  out.resize(start + length);
  char* p = out.data() + start;
  *p++ = '"';
  q = s.data();
  if constexpr (std::endian::native == std::endian::little) {
    // Each step stores eight bytes, then keeps those before the first one
    // that needs escaping. What is left to write is never shorter than the
    // input left plus the closing quote, so the store stays inside the text.
    while (end - q >= 8) {
      const std::uint64_t w = load_word(q);
      std::memcpy(p, &w, 8);
      const std::uint64_t special = json_special_bytes(w);
      if (special == 0) {
        p += 8;
        q += 8;
        continue;
      }
      const auto plain = static_cast<std::size_t>(std::countr_zero(special)) / 8;
      p += plain;
      q += plain;
      p += write_escape(static_cast<unsigned char>(*q++), p);
    }
  }
  for (; q < end; ++q) {
    const auto c = static_cast<unsigned char>(*q);
    if (is_json_special(c))
      p += write_escape(c, p);
    else
      *p++ = static_cast<char>(c);
  }
  *p = '"';
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view s, std::string_view needle) { return s.find(needle) != std::string_view::npos; }

}  // namespace tarnix::text
