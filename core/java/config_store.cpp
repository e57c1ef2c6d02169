#include "core/java/config_store.h"

#include "core/java/config_reader.h"
#include "core/java/config_writer.h"
#include "core/platform/file_replacement.h"
#include "core/platform/platform.h"
#include "core/text/utf.h"

namespace tarnix {
namespace {

constexpr const char* kFileName = "config.json";

// --- Keeping the user's bytes ---

std::string backup_name(const std::string& path, unsigned n) {
  return n == 0 ? path + ".bak" : path + "." + std::to_string(n) + ".bak";
}

// Whether a file query says the file is not there; an error when the query
// failed in another way, which tells nothing of whether it is there.
platform::OsResult<bool> is_absent(platform::Platform& p, const std::string& path) {
  auto info = p.metadata(path);
  if (info) return false;
  if (p.is_not_found(info.error())) return true;
  return pass_error(info);
}

// The first of config.json.bak, config.json.1.bak, ... that does not exist.
platform::OsResult<std::string> first_free_backup(platform::Platform& p, const std::string& path) {
  for (unsigned n = 0;; ++n) {
    auto absent = is_absent(p, backup_name(path, n));
    if (!absent) return pass_error(absent);
    if (*absent) return backup_name(path, n);
  }
}

CoreError read_error(const platform::OsError& e) {
  return CoreError::config("Cannot read config file: " + e.description);
}

// What a load learnt about the file that the save after it needs: when the
// file could not be parsed, the reader's description of the problem, and the
// file's bytes with the name they are kept under before it is replaced.
struct Backup {
  std::string name;
  std::string bytes;
};

struct Loaded {
  Config config;
  std::optional<std::string> problem;
  std::optional<Backup> backup;
};

Result<Loaded> load(platform::Platform& p, const std::string& path) {
  // Only a file that is not there is the empty configuration: a query that
  // failed otherwise says nothing of what the file holds, and a save after
  // it would replace the user's list.
  auto absent = is_absent(p, path);
  if (!absent) return unexpected(read_error(absent.error()));
  if (*absent) return Loaded{};
  auto bytes = p.read_file(path);
  if (!bytes) return unexpected(read_error(bytes.error()));
  if (!text::is_valid_utf8(*bytes))
    return unexpected(CoreError::config("Cannot read config file: stream did not contain valid UTF-8"));
  auto config = parse_config(*bytes);
  if (!config) {
    auto name = first_free_backup(p, path);
    if (!name) return unexpected(read_error(name.error()));
    Loaded loaded{Config{}, config.error(), Backup{std::move(*name), std::move(*bytes)}};
    p.write_stderr("Warning: config file is corrupted (" + config.error() +
                   "), starting fresh. The next save keeps it as \"" + loaded.backup->name + "\".\n");
    return loaded;
  }
  return Loaded{std::move(*config), std::nullopt, std::nullopt};
}

// --- Saving ---

CoreError write_error(const platform::OsError& e) {
  return CoreError::config("Cannot write config file: " + e.description);
}

// Replaces config.json with the new text (core/platform/file_replacement.h).
// Between writing the new file and moving it over config.json, the bytes of
// a file that did not parse are kept under the backup name: a copy, so the
// file itself stays in place until the move, and a kill at any step leaves
// the user's bytes somewhere.
Result<void> save(platform::Platform& p, const std::string& path, const Config& config, std::optional<Backup> backup) {
  auto dir = config_dir();
  if (!dir) return pass_error(dir);
  if (auto made = p.create_directories(*dir); !made)
    return unexpected(CoreError::config("Cannot create config dir: " + made.error().description));
  auto serialized = serialize_config(config);
  if (!serialized) return unexpected(CoreError::config("Cannot serialize config: " + serialized.error()));
  auto replacement = platform::FileReplacement::prepare(p, path, *serialized);
  if (!replacement) return unexpected(write_error(replacement.error()));
  // A file that did not parse is kept, so the user's bytes stay
  // recoverable; no earlier backup is ever replaced.
  std::optional<std::string> kept;
  const std::optional<std::uint32_t>& permissions = replacement->target().permissions;
  if (backup && permissions) {
    // The name may have been taken since the load; a query that fails
    // otherwise could hide a backup that must not be replaced.
    auto free = is_absent(p, backup->name);
    if (free && !*free) {
      auto next = first_free_backup(p, path);
      if (next)
        backup->name = std::move(*next);
      else
        free = pass_error(next);
    }
    if (!free) return unexpected(write_error(free.error()));
    if (auto w = p.write_file(backup->name, backup->bytes, permissions); !w) {
      (void)p.remove_file(backup->name);
      return unexpected(write_error(w.error()));
    }
    kept = backup->name;
  }
  if (auto moved = replacement->commit(); !moved) {
    if (kept) (void)p.remove_file(*kept);  // the file it copies is still in place
    return unexpected(write_error(moved.error()));
  }
  return {};
}

}  // namespace

Result<std::string> config_dir() {
  auto base = platform::current().roaming_app_data();
  if (!base) return unexpected(CoreError::config("Cannot locate user config directory"));
  return platform::current().join(*base, "tarnix");
}

Result<std::string> config_path() {
  auto dir = config_dir();
  if (!dir) return pass_error(dir);
  return platform::current().join(*dir, kFileName);
}

Result<Config> load_config() {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto loaded = load(platform::current(), *path);
  if (!loaded) return pass_error(loaded);
  return std::move(loaded->config);
}

Result<LoadedConfig> load_config_noting_problems() {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto loaded = load(platform::current(), *path);
  if (!loaded) return pass_error(loaded);
  std::optional<std::string> backup;
  if (loaded->backup) backup = std::move(loaded->backup->name);
  return LoadedConfig{std::move(loaded->config), std::move(loaded->problem), std::move(backup)};
}

Result<JdkEntry> stored_entry(const Config& config, const std::string& alias) {
  auto it = config.versions.find(alias);
  if (it == config.versions.end()) return unexpected(CoreError::alias_not_found(alias));
  return it->second;
}

Result<JdkEntry> load_entry(const std::string& alias) {
  auto config = load_config();
  if (!config) return pass_error(config);
  return stored_entry(*config, alias);
}

Result<Config> change_config(const std::function<Result<void>(Config&)>& change) {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto& p = platform::current();
  auto loaded = load(p, *path);
  if (!loaded) return pass_error(loaded);
  if (auto changed = change(loaded->config); !changed) return pass_error(changed);
  if (auto saved = save(p, *path, loaded->config, std::move(loaded->backup)); !saved) return pass_error(saved);
  return std::move(loaded->config);
}

Result<Config> add_entry(const std::string& alias, JdkEntry entry) {
  return change_config([&](Config& c) -> Result<void> {
    if (c.versions.count(alias)) return unexpected(CoreError::duplicate_alias(alias));
    c.versions.emplace(alias, std::move(entry));
    return {};
  });
}

Result<Config> set_current_alias(const std::string& alias) {
  return change_config([&](Config& c) -> Result<void> {
    if (!c.versions.count(alias)) return unexpected(CoreError::alias_not_found(alias));
    c.current = alias;
    return {};
  });
}

Result<Config> remove_entry(const std::string& alias) {
  return change_config([&](Config& c) -> Result<void> {
    if (!c.versions.erase(alias)) return unexpected(CoreError::alias_not_found(alias));
    if (c.current && *c.current == alias) c.current.reset();
    return {};
  });
}

Result<Config> upsert_entry(const std::string& alias, JdkEntry entry) {
  return change_config([&](Config& c) -> Result<void> {
    c.versions[alias] = std::move(entry);
    return {};
  });
}

}  // namespace tarnix
