/*
 * Turns a line read as bytes or UTF-16 units into the UTF-8 result that `read_line` returns.
 */
#include "cli/console.h"

#include "core/text/utf.h"

namespace tarnix::cli {

Expected<std::optional<std::string>, std::string> line_from_utf8(std::string line) {
  // A line is empty only when input ended before any unit was read, because a line otherwise holds
  // at least its line feed. That case becomes none, not an error.
  if (line.empty()) return std::optional<std::string>();
  if (!text::is_valid_utf8(line)) return unexpected(std::string("stream did not contain valid UTF-8"));
  return std::optional<std::string>(std::move(line));
}

Expected<std::optional<std::string>, std::string> line_from_utf16(const std::u16string& line) {
  if (line.empty()) return std::optional<std::string>();
  if (!text::is_valid_utf16(line)) return unexpected(std::string("stream did not contain valid Unicode"));
  return std::optional<std::string>(text::utf16_to_utf8(line));
}

}  // namespace tarnix::cli
