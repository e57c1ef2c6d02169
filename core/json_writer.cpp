/*
 * Writes a byte string as a quoted JSON string literal, escaping only what JSON requires.
 */
#include "core/json_writer.h"

#include "core/text/hex.h"

namespace tarnix::json {

void append_string(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size() + 2);
  out.push_back('"');
  for (const char ch : s) {
    // The byte is made unsigned so that UTF-8 bytes of 0x80 and above pass unchanged, instead of
    // comparing below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(text::hex_digit(c >> 4));
          out.push_back(text::hex_digit(c));
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace tarnix::json
