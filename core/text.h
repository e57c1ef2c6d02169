// Text helpers shared by the whole core. All texts are UTF-8 inside the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix::text {

// Full Unicode lower-case mapping, independent of any locale. Invalid UTF-8
// bytes are passed through unchanged.
std::string to_lower(std::string_view s);

// True for the characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Removes Unicode white space from both ends.
std::string_view trim(std::string_view s);

// Removes every trailing '\\' and '/'.
std::string_view trim_trailing_separators(std::string_view s);

bool is_valid_utf8(std::string_view s);
// True when every surrogate is part of a pair (high, then low).
bool is_valid_utf16(std::u16string_view s);

// Appends one code point, encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Decodes UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// UTF-16 units to UTF-8, unpaired surrogates replaced by U+FFFD.
std::string utf16_to_utf8(const std::u16string& s);
std::string utf16le_bytes_to_utf8(std::string_view bytes);

// The UTF-16 units that little-endian bytes hold; a final odd byte is ignored.
std::u16string utf16le_units(std::string_view bytes);

// UTF-8 to UTF-16 units. Returns false (and leaves `out` unspecified) when the
// input is not valid UTF-8.
bool utf8_to_utf16(std::string_view s, std::u16string& out);
// Lossy form: invalid bytes become U+FFFD.
std::u16string utf8_to_utf16_lossy(std::string_view s);

// Splits at every `sep`; always yields at least one piece.
std::vector<std::string_view> split(std::string_view s, char sep);

// Splits into lines at '\n', dropping a trailing "\r" of each line. A final
// empty piece after a trailing '\n' is not a line.
std::vector<std::string_view> lines(std::string_view s);

// Text before the first '\n', without a '\r' that ends it.
std::string_view first_line(std::string_view s);

// Appends `s` as a JSON string: '"', '\\' and the control characters
// escaped (\b \t \n \f \r, else \u00xx), every other byte unchanged.
void append_json_string(std::string& out, std::string_view s);

// Where the run of characters from `from` on that a JSON string holds
// unescaped ends: at the first quote, backslash or control character, or at
// the end of `s`. Looks at eight bytes at a time.
std::size_t json_plain_run_end(std::string_view s, std::size_t from);

bool starts_with(std::string_view s, std::string_view prefix);
bool contains(std::string_view s, std::string_view needle);

}  // namespace tarnix::text
