// The configuration file config.json: where it lives, how it is read and written.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/java/error.h"
#include "core/java/records.h"

namespace tarnix {

Result<std::string> config_dir();
Result<std::string> config_path();

// The current configuration. A missing file gives the empty configuration; an
// unparsable one gives it too, after a warning on standard error.
Result<Config> load_config();

// A load that also tells whether config.json could not be parsed. Then the
// configuration is the empty one, `problem` is the reader's description (with
// its line and column) and `backup` the name the next save keeps the file as.
struct LoadedConfig {
  Config config;
  std::optional<std::string> problem;
  std::optional<std::string> backup;
};
Result<LoadedConfig> load_config_noting_problems();

// The entry stored under `alias`; AliasNotFound when there is none.
Result<JdkEntry> stored_entry(const Config& config, const std::string& alias);
// The same, from the current configuration.
Result<JdkEntry> load_entry(const std::string& alias);

Result<Config> add_entry(const std::string& alias, JdkEntry entry);
Result<Config> set_current_alias(const std::string& alias);
Result<Config> remove_entry(const std::string& alias);
Result<Config> upsert_entry(const std::string& alias, JdkEntry entry);

// Loads the file once, lets `change` check and change the configuration, and
// saves it once; when `change` fails nothing is saved and its error is
// returned. The saved configuration on success.
Result<Config> change_config(const std::function<Result<void>(Config&)>& change);

}  // namespace tarnix
