// Finding the JDKs installed in the usual places.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/java/records.h"

namespace tarnix {

// One JDK folder found by discovery: its path, the version and vendor read from it when they could
// be, the alias to offer, and whether it is already configured.
struct DiscoveredJdk {
  std::string path;
  std::optional<std::string> detected_version;
  std::optional<std::string> vendor;
  std::string suggested_alias;
  bool already_configured = false;
  // The defaulted comparison checks all five members, so two results for the same path differ when
  // any probe result, alias or flag differs.
  friend bool operator==(const DiscoveredJdk&, const DiscoveredJdk&) = default;
};

std::vector<DiscoveredJdk> discover_jdks();

std::vector<std::string> read_javasoft_homes();

std::unordered_set<std::string> collect_configured_paths(const std::unordered_map<std::string, JdkEntry>& versions);

}  // namespace tarnix
