// Switching the active JDK in the registry, and the environment status.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Switches to a configured alias; the switch warning when the machine-wide
// part failed.
Result<std::optional<std::string>> use_alias(const std::string& alias);
Result<EnvStatus> env_status();

Result<ApplyOutcome> apply_environment(const std::string& jdk_dir,
                                       const std::vector<std::string>& configured_bins);
std::vector<std::string> collect_bin_dirs(const Config& config);
// The fixed warning of a switch whose machine-wide part failed.
std::string system_update_warning();

bool is_administrator();

Result<std::unique_ptr<platform::RegKey>> open_user_environment(bool write);
Result<std::unique_ptr<platform::RegKey>> open_system_environment(bool write);

std::optional<std::string> read_user_java_home();
Result<std::string> read_user_path();
Result<std::string> read_system_path();
Result<void> write_user_java_home(const std::string& value);
Result<void> write_system_java_home(const std::string& value);
Result<void> write_user_path(const std::string& new_bin, const std::vector<std::string>& configured_bins);
Result<void> write_system_path(const std::string& new_bin, const std::vector<std::string>& configured_bins);

bool keep_path_entry(std::string_view trimmed_entry, const std::vector<std::string>& lower_configured_bins,
                     std::string_view lower_new_bin);

// Reads a registry value as text (the string types only); none when missing or
// of another type.
std::optional<std::string> read_registry_text(platform::RegKey& key, std::string_view name);

}  // namespace tarnix
