// UTF-8 and UTF-16: checks, decoding and conversion. All texts are UTF-8
// inside the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnix::text {

inline constexpr char32_t kReplacement = 0xFFFD;

// One character decoded from UTF-8: its code point and how many bytes it
// takes, or, when `valid` is false, the length of the maximal invalid
// sequence there (at least 1).
struct Decoded {
  char32_t c = 0;
  std::size_t length = 1;
  bool valid = true;
};
// The character that starts at `i` (i < s.size()).
Decoded decode_utf8(std::string_view s, std::size_t i);

// Where the first byte that is not part of valid UTF-8 stands; npos when
// there is none.
std::size_t first_invalid_utf8(std::string_view s);
bool is_valid_utf8(std::string_view s);
// True when every surrogate is part of a pair (high, then low).
bool is_valid_utf16(std::u16string_view s);

// Appends one code point, encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Decodes UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// UTF-16 units to UTF-8, unpaired surrogates replaced by U+FFFD.
std::string utf16_to_utf8(std::u16string_view s);

// The UTF-16 units that little-endian bytes hold; a final odd byte is ignored.
std::u16string utf16le_units(std::string_view bytes);

// UTF-8 to UTF-16 units; none when the input is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view s);
// Lossy form: invalid bytes become U+FFFD.
std::u16string utf8_to_utf16_lossy(std::string_view s);

}  // namespace tarnix::text
