// Control characters, the characters that a terminal acts on, and the
// invisible format characters, which hide or reorder the text around them:
// what no folder name or alias may carry unseen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix::text {

// U+0000-U+001F, U+007F-U+009F: the C0 and C1 controls and DEL (the Unicode
// general category Cc).
bool is_control(char32_t c);

// The invisible format characters (the Unicode general category Cf: soft
// hyphen, zero-width characters, bidirectional marks, embeddings, overrides and
// isolates, the byte-order mark, tags, ...) and the line and paragraph
// separators (Zl, Zp), by the Unicode character database.
bool is_invisible_format(char32_t c);

// The first control character of a UTF-8 text, or none; the first control or
// invisible format character. Bytes that are not valid UTF-8 are passed over:
// they are no characters.
std::optional<char32_t> first_control(std::string_view utf8);
std::optional<char32_t> first_control_or_format(std::string_view utf8);

// The text with each control character written as "\x" and two lower-case
// hexadecimal digits ("\x1b" for ESC, "\x00" for NUL), so that it can be shown
// without acting on a terminal or hiding what follows; everything else is
// unchanged.
std::string visible_controls(std::string_view utf8);

// "U+" and at least four upper-case hexadecimal digits: how a message names a
// character.
std::string code_point_name(char32_t c);

}  // namespace tarnix::text
