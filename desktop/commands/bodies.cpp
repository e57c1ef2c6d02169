#include "desktop/commands/bodies.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/doctor/doctor.h"
#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/inspect.h"

namespace tarnix::desktop {

namespace {

// The core's result with its error turned into the display text.
template <typename T>
TextResult<T> text_error(Result<T>&& r) {
  if (!r) return unexpected(error_message(r.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(r).value();
  }
}

}  // namespace

TextResult<std::vector<ConfiguredJdk>> list_versions() { return text_error(list_configured()); }

TextResult<void> add_jdk(const std::string& alias, const std::string& path) {
  return text_error(add_alias(alias, path));
}

TextResult<void> remove_jdk(const std::string& alias) { return text_error(remove_alias(alias)); }

TextResult<std::optional<std::string>> use_jdk(const std::string& alias) { return text_error(use_alias(alias)); }

TextResult<VerifyResult> verify_jdk(const std::string& alias) { return text_error(verify_alias(alias)); }

TextResult<void> refresh_jdk(const std::string& alias) { return text_error(refresh_alias(alias)); }

TextResult<EnvStatus> get_env_status() { return text_error(env_status()); }

ScanResult scan_jdks() { return ScanResult{discover_jdks()}; }

TextResult<std::string> add_discovered_jdk(const std::string& path, const std::string& suggested_alias) {
  auto adder = DiscoveredAdder::for_configuration();
  if (!adder) return unexpected(error_message(adder.error()));
  return text_error(adder->add(path, suggested_alias));
}

TextResult<std::vector<std::string>> add_all_discovered(const std::vector<DiscoveredJdk>& jdks) {
  auto adder = DiscoveredAdder::for_configuration();
  if (!adder) return unexpected(error_message(adder.error()));
  std::vector<std::string> stored;
  for (const DiscoveredJdk& jdk : jdks) {
    if (jdk.already_configured) continue;
    // A record that cannot be stored is passed over; only the list of the
    // aliases stored tells the page what happened.
    if (auto alias = adder->add(jdk.path, jdk.suggested_alias)) stored.push_back(std::move(*alias));
  }
  return stored;
}

DoctorReport run_diagnostics() { return DoctorReport{run_doctor()}; }

TextResult<std::string> get_config_path() { return text_error(config_path()); }

TextResult<std::string> get_config_dir() { return text_error(config_dir()); }

std::optional<ImportCandidate> import_java_home() { return import_candidate(); }

TextResult<std::optional<std::string>> get_current_alias() { return text_error(read_current_alias()); }

// Both check a folder by the rule of an add, so that the Add dialog shows why
// a folder cannot be added before the user presses Add.
TextResult<void> validate_jdk_path(const std::string& path) {
  auto checked = check_new_folder(path);
  if (!checked) return unexpected(error_message(checked.error()));
  return {};
}

TextResult<ProbedMetadata> probe_jdk_metadata(const std::string& path) {
  auto checked = check_new_folder(path);
  if (!checked) return unexpected(error_message(checked.error()));
  auto probe = probe_metadata(path);
  if (!probe) return ProbedMetadata{};
  return ProbedMetadata{std::move(probe->version), std::move(probe->vendor)};
}

std::string get_suggested_alias(const std::string& path, const std::optional<std::string>& version) {
  return suggest_alias(path, version);
}

}  // namespace tarnix::desktop
