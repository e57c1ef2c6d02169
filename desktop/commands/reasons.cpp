#include "desktop/commands/reasons.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace tarnix::desktop {

namespace {

// Decodes one UTF-8 character of valid text at `i`, advancing `i`.
char32_t next_char(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k) {
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  i += len;
  return c;
}

void append_hex(std::string& out, std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

std::string quoted_text(std::string_view raw) {
  const std::string text = text::utf8_lossy(raw);
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = next_char(text, i);
    switch (c) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          out += "\\u{";
          append_hex(out, static_cast<std::uint32_t>(c));
          out += "}";
        } else {
          out.append(text, start, i - start);
        }
    }
  }
  out += "\"";
  return out;
}

std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The shortest digits that read back as the same number, then laid out
  // without an exponent.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  std::string out = std::signbit(value) ? "-" : "";
  const long point = static_cast<long>(exponent) + 1;  // digits before the point
  const long n = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string describe_found(const nlohmann::json& value) {
  using V = nlohmann::json::value_t;
  switch (value.type()) {
    case V::null: return "unit value";
    case V::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case V::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case V::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case V::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case V::string: return "string " + quoted_text(value.get_ref<const std::string&>());
    case V::array: return "sequence";
    case V::object: return "map";
    case V::binary: return "byte array";
    case V::discarded: break;
  }
  return "unit value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  std::string out = "invalid type: ";
  out += describe_found(found);
  out += ", expected ";
  out += expected;
  return out;
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  std::string out = "invalid length ";
  out += std::to_string(n);
  out += ", expected ";
  out += expected;
  return out;
}

std::string missing_field(std::string_view field) {
  std::string out = "missing field `";
  out += field;
  out += "`";
  return out;
}

}  // namespace tarnix::desktop
