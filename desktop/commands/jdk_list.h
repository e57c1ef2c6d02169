// Reading the `jdks` argument: the DiscoveredJdk records that the page sends
// back, each as an object or as an array of its five fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/expected.h"
#include "core/java/discovery.h"

namespace tarnix::desktop {

// The fields of a DiscoveredJdk, in their order (also that of the array form).
enum class DiscoveredJdkField { Path, DetectedVersion, Vendor, SuggestedAlias, AlreadyConfigured };

// The field a key names (compared exactly), or none for any other key.
std::optional<DiscoveredJdkField> read_discovered_jdk_field(std::string_view key);

TextResult<DiscoveredJdk> read_discovered_jdk_map(const nlohmann::json& object);
TextResult<DiscoveredJdk> read_discovered_jdk_seq(const nlohmann::json& array);

// The whole list; the first element that cannot be read refuses it.
TextResult<std::vector<DiscoveredJdk>> read_discovered_jdk_list(const nlohmann::json& value);

}  // namespace tarnix::desktop
