/*
 * Describes a JSON value by its kind for argument-reading errors, and builds the invalid-type
 * reason from that description and the expected kind. The texts come from the json reason helpers,
 * except for byte arrays.
 */
#include "desktop/commands/reasons.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace tarnix::desktop {

std::string describe_found(const nlohmann::json& value) {
  using V = nlohmann::json::value_t;
  switch (value.type()) {
    case V::null: return std::string(json::kFoundUnit);
    case V::boolean: return json::found_boolean(value.get<bool>());
    case V::number_integer: return json::found_integer(value.get<std::int64_t>());
    // Unsigned numbers are read as uint64_t, so a value above the int64_t range is still shown
    // exactly.
    case V::number_unsigned: return json::found_integer(value.get<std::uint64_t>());
    case V::number_float: return json::found_float(value.get<double>());
    case V::string: return json::found_string(value.get_ref<const std::string&>());
    case V::array: return std::string(json::kFoundSequence);
    case V::object: return std::string(json::kFoundMap);
    case V::binary: return "byte array";
    case V::discarded: break;
  }
  // A discarded value ends up here and is described as the unit value, as null is.
  return std::string(json::kFoundUnit);
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return json::invalid_type(describe_found(found), expected);
}

}  // namespace tarnix::desktop
