// Switching the active JDK in the registry, and the environment status. The
// values themselves are read and written by environment_keys.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/java/environment_keys.h"
#include "core/java/error.h"
#include "core/java/records.h"
#include "core/platform/platform.h"

namespace tarnix {

struct EnvStatus {
  std::optional<std::string> java_home;
  bool java_home_valid = false;
  std::optional<std::string> current_alias;
  std::optional<std::string> java_in_path;
  std::optional<std::string> java_version_output;
  bool is_elevated = false;
  friend bool operator==(const EnvStatus&, const EnvStatus&) = default;
};

// The result of the machine-wide part of a switch.
struct ApplyOutcome {
  bool system_updated = false;
  std::optional<std::string> system_error;  // display text of the failure
};

// What a switch did: the switch warning when the machine-wide part failed,
// and the entry of the alias switched to, as saved with it as current.
struct SwitchOutcome {
  std::optional<std::string> warning;
  JdkEntry entry;
};

// Switches to a configured alias. The configuration is read before anything
// is written; after the environment was changed it is loaded again, the alias
// recorded as current and saved (AliasNotFound when the alias went meanwhile).
// When the switch stops before that, nothing is saved.
Result<SwitchOutcome> switch_to_alias(const std::string& alias);
// The same, giving only the switch warning.
Result<std::optional<std::string>> use_alias(const std::string& alias);
Result<EnvStatus> env_status();

Result<ApplyOutcome> apply_environment(const std::string& jdk_dir, const std::vector<std::string>& configured_bins);
std::vector<std::string> collect_bin_dirs(const Config& config);
// The fixed warning of a switch whose machine-wide part failed.
std::string system_update_warning();

bool is_administrator();

}  // namespace tarnix
