/*
 * Writes a Config by hand as indented JSON: the current alias, then each version entry with its
 * path, detected version and vendor. Writing stops at the first text that is not valid UTF-8, with
 * a message naming that byte's index and its value as two hex digits.
 */
#include "core/java/config_writer.h"

#include "core/json_writer.h"
#include "core/text/hex.h"
#include "core/text/utf.h"

namespace tarnix {
namespace {

// Appends `s` as a JSON string; a text that is not UTF-8 is refused.
Expected<void, std::string> append_string(std::string& out, std::string_view s) {
  if (const std::size_t at = text::first_invalid_utf8(s); at != std::string_view::npos) {
    const auto byte = static_cast<unsigned char>(s[at]);
    return unexpected("invalid UTF-8 byte at index " + std::to_string(at) + ": 0x" + text::hex_digit(byte >> 4) +
                      text::hex_digit(byte));
  }
  json::append_string(out, s);
  return {};
}

Expected<void, std::string> append_optional(std::string& out, const std::optional<std::string>& s) {
  if (s) return append_string(out, *s);
  out += "null";
  return {};
}

}  // namespace

Expected<std::string, std::string> serialize_config(const Config& config) {
  std::string out;
  auto size = [](const std::optional<std::string>& s) { return s ? s->size() : 0; };
  // The reserve is only an estimate to spare reallocations: 64 for the frame, plus 96 per entry
  // for keys and indentation, plus the lengths of its texts.
  std::size_t estimate = 64;
  for (const auto& [alias, e] : config.versions)
    estimate += 96 + alias.size() + e.path.size() + size(e.detected_version) + size(e.vendor);
  out.reserve(estimate);
  out += "{\n  \"current\": ";
  if (auto s = append_optional(out, config.current); !s) return pass_error(s);
  out += ",\n  \"versions\": {";
  bool first = true;
  // Entries come out in the unordered_map's iteration order, which is not sorted by alias.
  for (const auto& [alias, e] : config.versions) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    if (auto s = append_string(out, alias); !s) return pass_error(s);
    out += ": {\n      \"path\": ";
    if (auto s = append_string(out, e.path); !s) return pass_error(s);
    out += ",\n      \"detected_version\": ";
    if (auto s = append_optional(out, e.detected_version); !s) return pass_error(s);
    out += ",\n      \"vendor\": ";
    if (auto s = append_optional(out, e.vendor); !s) return pass_error(s);
    out += "\n    }";
  }
  // With no entries the map closes right after its brace as "{}". Otherwise the closing brace gets
  // its own indented line.
  out += first ? "}\n}" : "\n  }\n}";
  return out;
}

}  // namespace tarnix
