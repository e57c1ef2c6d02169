// The reasons given when an argument cannot be read from the request's JSON.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json_reasons.h"

namespace tarnix::desktop {

// Names a JSON value by its kind: "unit value", "boolean `true`",
// "integer `21`", "floating point `1.5`", "string \"text\"", "sequence", "map".
std::string describe_found(const nlohmann::json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// "invalid length {n}, expected {expected}" and "missing field `{field}`".
using json::invalid_length;
using json::missing_field;

}  // namespace tarnix::desktop
