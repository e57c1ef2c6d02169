// The reasons given when an argument cannot be read from the request's JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tarnix::desktop {

// Names a JSON value by its kind: "unit value", "boolean `true`",
// "integer `21`", "floating point `1.5`", "string \"text\"", "sequence", "map".
std::string describe_found(const nlohmann::json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// "invalid length {n}, expected {expected}"
std::string invalid_length(std::size_t n, std::string_view expected);

// "missing field `{field}`"
std::string missing_field(std::string_view field);

// A number written the way the reasons show floating-point values: the
// shortest decimal that reads back as the same number, never in exponent
// form, with ".0" added when it has no fractional part.
std::string float_text(double value);

// A text in double quotes with '"', '\\' and control characters escaped.
std::string quoted_text(std::string_view text);

}  // namespace tarnix::desktop
