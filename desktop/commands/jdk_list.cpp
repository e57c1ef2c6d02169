/*
 * Parses a JSON list of discovered-JDK records, accepting each record either as an object keyed by
 * field name or as a positional array of five values. Both forms fill a Partial through set_field,
 * which checks each value's type. A record only becomes a DiscoveredJdk through finish, after the
 * required fields are confirmed set. The first failing record fails the whole list.
 */
#include "desktop/commands/jdk_list.h"

#include <array>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "desktop/commands/reasons.h"

namespace tarnix::desktop {

namespace {

constexpr const char* kStruct = "struct DiscoveredJdk";
constexpr const char* kStructLength = "struct DiscoveredJdk with 5 elements";
constexpr const char* kTooLong = "fewer elements in array";

// The order here must match DiscoveredJdkField, because an index is cast straight to the enum and
// also gives a position in the array form.
constexpr std::array<std::string_view, 5> kFieldNames = {"path", "detected_version", "vendor", "suggested_alias",
                                                         "already_configured"};

// A record being filled in; each field remembers whether it was seen.
struct Partial {
  std::optional<std::string> path;
  std::optional<std::string> detected_version;
  std::optional<std::string> vendor;
  std::optional<std::string> suggested_alias;
  std::optional<bool> already_configured;
};

// Stores one field's value, or gives the reason it has the wrong type.
TextResult<void> set_field(Partial& p, DiscoveredJdkField field, const nlohmann::json& v) {
  switch (field) {
    case DiscoveredJdkField::Path:
    case DiscoveredJdkField::SuggestedAlias: {
      // Path and suggested alias must be strings; null is rejected here.
      if (!v.is_string()) return unexpected(invalid_type(v, "a string"));
      auto& slot = field == DiscoveredJdkField::Path ? p.path : p.suggested_alias;
      slot = v.get<std::string>();
      return {};
    }
    case DiscoveredJdkField::DetectedVersion:
    case DiscoveredJdkField::Vendor: {
      auto& slot = field == DiscoveredJdkField::Vendor ? p.vendor : p.detected_version;
      // Version and vendor accept null, which leaves the field empty.
      if (v.is_null()) {
        slot.reset();
        return {};
      }
      if (!v.is_string()) return unexpected(invalid_type(v, "a string"));
      slot = v.get<std::string>();
      return {};
    }
    case DiscoveredJdkField::AlreadyConfigured:
      if (!v.is_boolean()) return unexpected(invalid_type(v, "a boolean"));
      p.already_configured = v.get<bool>();
      return {};
  }
  // This is reached only for a value outside the enum's five cases.
  return {};
}

// Precondition: path, suggested_alias and already_configured are set. The callers check this, or
// the array form sets all five.
DiscoveredJdk finish(Partial&& p) {
  DiscoveredJdk jdk;
  jdk.path = std::move(*p.path);
  jdk.detected_version = std::move(p.detected_version);
  jdk.vendor = std::move(p.vendor);
  jdk.suggested_alias = std::move(*p.suggested_alias);
  jdk.already_configured = *p.already_configured;
  return jdk;
}

}  // namespace

std::optional<DiscoveredJdkField> read_discovered_jdk_field(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (key == kFieldNames[i]) return static_cast<DiscoveredJdkField>(i);
  }
  return std::nullopt;
}

TextResult<DiscoveredJdk> read_discovered_jdk_map(const nlohmann::json& object) {
  Partial p;
  // nlohmann::json keeps object members in ascending byte order of their keys.
  for (auto it = object.begin(); it != object.end(); ++it) {
    auto field = read_discovered_jdk_field(it.key());
    // Unknown keys are ignored, not rejected.
    if (!field) continue;
    // Members come in key order, so among several bad fields "already_configured" is reported
    // before "path".
    if (auto set = set_field(p, *field, it.value()); !set) return pass_error(set);
  }
  // Required fields are checked in this order; detected_version and vendor may be missing and stay
  // none.
  if (!p.path) return unexpected(missing_field("path"));
  if (!p.suggested_alias) return unexpected(missing_field("suggested_alias"));
  if (!p.already_configured) return unexpected(missing_field("already_configured"));
  return finish(std::move(p));
}

TextResult<DiscoveredJdk> read_discovered_jdk_seq(const nlohmann::json& array) {
  Partial p;
  const std::size_t n = array.size();
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    // A short array fails at the first missing position: three elements give invalid_length(3,
    // "struct DiscoveredJdk with 5 elements").
    if (i >= n) return unexpected(invalid_length(n, kStructLength));
    if (auto set = set_field(p, static_cast<DiscoveredJdkField>(i), array[i]); !set) return pass_error(set);
  }
  // Extra elements are checked only after all five fields parse, so a type error in the first five
  // takes precedence; six elements give invalid_length(6, "fewer elements in array").
  if (n > kFieldNames.size()) return unexpected(invalid_length(n, kTooLong));
  return finish(std::move(p));
}

TextResult<std::vector<DiscoveredJdk>> read_discovered_jdk_list(const nlohmann::json& value) {
  // Anything other than a JSON array, including an object of records, is a type error.
  if (!value.is_array()) return unexpected(invalid_type(value, "a sequence"));
  std::vector<DiscoveredJdk> out;
  out.reserve(value.size());
  for (const nlohmann::json& element : value) {
    TextResult<DiscoveredJdk> record = element.is_object() ? read_discovered_jdk_map(element)
                                       : element.is_array()
                                           ? read_discovered_jdk_seq(element)
                                           : TextResult<DiscoveredJdk>(unexpected(invalid_type(element, kStruct)));
    if (!record) return pass_error(record);
    out.push_back(std::move(*record));
  }
  return out;
}

}  // namespace tarnix::desktop
