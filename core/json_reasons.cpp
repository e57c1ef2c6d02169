/*
 * Builds the reason texts that JSON readers give for a rejected value: fixed phrases joined with a
 * description of the value found. found_number decides whether the written number text is
 * described as an integer or as a float. Floats go through float_text, which rewrites the shortest
 * round-trip scientific form without an exponent. Strings go through quoted_text, which escapes
 * control characters for display.
 */
#include "core/json_reasons.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/text/hex.h"
#include "core/text/utf.h"

namespace tarnix::json {

namespace {

// `v` in lower-case hexadecimal digits, without leading zeros.
void append_hex(std::string& out, std::uint32_t v) {
  // Each step takes the lowest remaining hex digit and shifts it away, so digits come out lowest
  // first and each is inserted at the front; the do-while makes zero give "0". Example: 0x9F gives
  // 'f', then '9' is placed before it, giving "9f".
  std::string digits;
  do {
    digits.insert(digits.begin(), text::hex_digit(v));
    v >>= 4;
  } while (v != 0);
  out += digits;
}

// The nearest double of a JSON number, whatever the process's locale.
double number_value(std::string_view written) {
  double value = 0;
  // from_chars does not depend on the locale; on success, or on text it cannot read, the value is
  // returned as it stands.
  const auto res = std::from_chars(written.data(), written.data() + written.size(), value);
  if (res.ec != std::errc::result_out_of_range) return value;
  // Out of range leaves `value` unset, so the result is rebuilt from the sign and the exponent's
  // sign: "1e400" gives inf and "-1e-400" gives -0.0.
  const bool negative = !written.empty() && written.front() == '-';
  const std::size_t e = written.find_first_of("eE");
  const bool tiny = e != std::string_view::npos && e + 1 < written.size() && written[e + 1] == '-';
  const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::string found_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string found_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string found_integer(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string found_float(double value) { return "floating point `" + float_text(value) + "`"; }

std::string found_string(std::string_view text) { return "string " + quoted_text(text); }

std::string found_number(std::string_view written) {
  const char* first = written.data();
  const char* last = first + written.size();
  // Without '.', 'e' or 'E' the text may be an integer: negative text is parsed as int64 and the
  // rest as uint64, and the whole text must be consumed. Text that does not fit falls through to a
  // float: "18446744073709551616" becomes "floating point `18446744073709552000.0`".
  if (written.find_first_of(".eE") == std::string_view::npos) {
    if (!written.empty() && written.front() == '-') {
      std::int64_t v = 0;
      if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last) return found_integer(v);
    } else {
      std::uint64_t v = 0;
      if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last) return found_integer(v);
    }
  }
  return found_float(number_value(written));
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string out = "invalid type: ";
  out += found;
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

std::string duplicate_field(std::string_view field) {
  std::string out = "duplicate field `";
  out += field;
  out += "`";
  return out;
}

std::string quoted_text(std::string_view raw) {
  // Invalid UTF-8 is replaced before decoding, so each step below decodes one whole character.
  const std::string text = text::utf8_lossy(raw);
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    // `start` marks the character's bytes, so an unescaped character is copied as it was encoded.
    const std::size_t start = i;
    const text::Decoded d = text::decode_utf8(text, i);
    const char32_t c = d.c;
    i += d.length;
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
  // Scientific form without a precision gives the shortest round-trip digits. The sign is taken
  // from signbit instead, so -0.0 prints as "-0.0".
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  // from_chars rejects a leading '+', so it is dropped before the exponent is read.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  std::string out = std::signbit(value) ? "-" : "";
  // Example: 0.0015 reads as "1.5e-03", digits "15", exponent -3, point -2, giving "0.0015".
  // 123.25 has point 3 and gives "123.25".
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

}  // namespace tarnix::json
