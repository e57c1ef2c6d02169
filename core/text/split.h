// Splitting and searching plain text.
#pragma once

#include <string_view>
#include <vector>

namespace tarnix::text {

// Splits at every `sep`; always yields at least one piece.
std::vector<std::string_view> split(std::string_view s, char sep);

// Splits into lines at '\n', dropping a trailing "\r" of each line. A final
// empty piece after a trailing '\n' is not a line.
std::vector<std::string_view> lines(std::string_view s);

// Text before the first '\n', without a '\r' that ends it.
std::string_view first_line(std::string_view s);

// Removes every trailing '\\' and '/'.
std::string_view trim_trailing_separators(std::string_view s);

// The last part of a path: what follows its last '\\' or '/' (the whole
// path when it has neither).
std::string_view last_path_part(std::string_view path);

bool starts_with(std::string_view s, std::string_view prefix);
bool contains(std::string_view s, std::string_view needle);

}  // namespace tarnix::text
