// The reasons every JSON reader of the system gives when a value is not what
// it expects, and how those reasons name the value they found. The
// configuration reader and the desktop's argument readers share them, so a
// value is described the same way wherever it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnix::json {

// The value found, by its JSON kind.
inline constexpr std::string_view kFoundUnit = "unit value";    // null
inline constexpr std::string_view kFoundSequence = "sequence";  // an array
inline constexpr std::string_view kFoundMap = "map";            // an object
std::string found_boolean(bool value);                          // "boolean `true`"
std::string found_integer(std::int64_t value);                  // "integer `-3`"
std::string found_integer(std::uint64_t value);                 // "integer `21`"
std::string found_float(double value);                          // "floating point `1.5`"
std::string found_string(std::string_view text);                // "string \"text\""
// A number as written in JSON text: an integer when it is whole and fits in
// 64 bits, otherwise the nearest floating-point value.
std::string found_number(std::string_view written);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(std::string_view found, std::string_view expected);
// "invalid length {n}, expected {expected}"
std::string invalid_length(std::size_t n, std::string_view expected);
// "missing field `{field}`"
std::string missing_field(std::string_view field);
// "duplicate field `{field}`"
std::string duplicate_field(std::string_view field);

// A number laid out as the reasons show floating-point values: the shortest
// decimal that reads back as the same number, never in exponent form, with
// ".0" added when it has no fractional part.
std::string float_text(double value);

// A text in double quotes: '"', '\\', tab, carriage return, line feed and NUL
// escaped by a backslash, every other control character as "\u{hex}".
// Invalid UTF-8 is replaced by U+FFFD first.
std::string quoted_text(std::string_view text);

}  // namespace tarnix::json
