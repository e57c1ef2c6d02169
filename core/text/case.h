// Unicode letter case and white space, independent of any locale.
#pragma once

#include <string>
#include <string_view>

namespace tarnix::text {

// 'A' to 'Z' lowered; every other byte as it is.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_lower(std::string_view s);

// Full Unicode lower-case mapping, independent of any locale. Invalid UTF-8
// bytes are passed through unchanged.
std::string to_lower(std::string_view s);

// True for letters and digits of every script (Unicode general categories L
// and N) and for '_': the word characters.
bool is_word_character(char32_t c);

// True for the characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Removes Unicode white space from both ends.
std::string_view trim(std::string_view s);

}  // namespace tarnix::text
