// Switching the active JDK and reporting the environment status.
#include "core/java/environment.h"

#include <string>
#include <vector>

#include "core/java/config_store.h"
#include "core/java/find_on_path.h"
#include "core/java/folder_path.h"
#include "core/java/inspect.h"
#include "core/platform/platform.h"
#include "core/text/split.h"

namespace tarnix {

std::vector<std::string> collect_bin_dirs(const Config& config) {
  std::vector<std::string> bins;
  bins.reserve(config.versions.size());
  for (const auto& [alias, entry] : config.versions) {
    bins.push_back(bin_folder_of(entry.path));
  }
  return bins;
}

std::string system_update_warning() {
  return "System environment (HKLM) could not be updated \xE2\x80\x94 run as Administrator to apply changes "
         "system-wide. User environment was updated successfully.";
}

bool is_administrator() { return platform::current().is_administrator(); }

Result<ApplyOutcome> apply_environment(const std::string& jdk_dir, const std::vector<std::string>& configured_bins) {
  // Refused before anything is written.
  if (auto ok = refuse_path_specials(jdk_dir); !ok) return pass_error(ok);
  const std::string new_bin = jdk_dir + "\\bin";

  // Both keys are opened and both Paths read and checked before anything is
  // written: a Path that cannot be rewritten stops its environment's part
  // with every value of it as it was.
  auto user = prepare_environment(EnvScope::User);
  if (!user) return pass_error(user);
  auto system = prepare_environment(EnvScope::System);

  if (auto r = set_java_home_and_path(*user, jdk_dir, new_bin, configured_bins); !r) return pass_error(r);

  ApplyOutcome outcome;
  Result<void> system_written = system ? set_java_home_and_path(*system, jdk_dir, new_bin, configured_bins)
                                       : Result<void>(unexpected(system.error()));
  if (system_written) {
    outcome.system_updated = true;
  } else {
    outcome.system_error = error_message(system_written.error());
  }

  platform::current().broadcast_environment_change();
  return outcome;
}

Result<SwitchOutcome> switch_to_alias(const std::string& alias) {
  auto config = load_config();
  if (!config) return pass_error(config);
  auto entry = stored_entry(*config, alias);
  if (!entry) return pass_error(entry);
  if (auto ok = check_switchable_folder(entry->path); !ok) return pass_error(ok);
  if (auto ok = check_jdk_root(entry->path); !ok) return pass_error(ok);

  auto outcome = apply_environment(entry->path, collect_bin_dirs(*config));
  if (!outcome) return pass_error(outcome);

  // The switch can take seconds (the broadcast waits for slow windows): the
  // file is loaded again to record the alias, so that what another program
  // saved meanwhile stays.
  auto saved = set_current_alias(alias);
  if (!saved) return pass_error(saved);
  SwitchOutcome switched;
  if (!outcome->system_updated) switched.warning = system_update_warning();
  switched.entry = std::move(saved->versions.at(alias));
  return switched;
}

Result<std::optional<std::string>> use_alias(const std::string& alias) {
  auto switched = switch_to_alias(alias);
  if (!switched) return pass_error(switched);
  return std::move(switched->warning);
}

Result<EnvStatus> env_status() {
  auto config = load_config();
  if (!config) return pass_error(config);

  EnvStatus status;
  status.java_home = read_user_java_home();
  status.java_home_valid = status.java_home && check_jdk_root(*status.java_home).has_value();
  status.java_in_path = find_on_path("java");
  if (status.java_in_path) status.java_version_output = query_version_text(*status.java_in_path);
  status.is_elevated = is_administrator();
  status.current_alias = config->current;
  return status;
}

}  // namespace tarnix
