// JAVA_HOME and Path in the user's and the machine's environment keys of the
// registry: opening the keys, reading the values, and rewriting them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/java/error.h"
#include "core/platform/platform.h"

namespace tarnix {

// Which environment a value belongs to.
enum class EnvScope { User, System };

Result<std::unique_ptr<platform::RegKey>> open_user_environment(bool write);
Result<std::unique_ptr<platform::RegKey>> open_system_environment(bool write);

std::optional<std::string> read_user_java_home();

// The new Path: `new_bin` first, then the entries of `current`, trimmed,
// that are not empty and equal neither `new_bin` nor any of
// `configured_bins` when both are lower-cased. The kept entries keep their UTF-16 units
// exactly, unpaired surrogates included; they are compared as text with
// unpaired surrogates read as U+FFFD.
std::u16string rewrite_path(std::u16string_view current, std::string_view new_bin,
                            const std::vector<std::string>& configured_bins);

// An environment key open for writing, with its Path read and checked. A
// switch prepares every key that it rewrites before it writes to any of them,
// so that a Path it cannot rewrite stops it before anything has changed.
struct PreparedEnvironment {
  EnvScope scope = EnvScope::User;
  std::unique_ptr<platform::RegKey> key;
  std::u16string path;                               // the current Path, exactly as stored
  std::uint32_t path_type = platform::kRegExpandSz;  // its type; REG_EXPAND_SZ when there is none
  // JAVA_HOME as it was (none when there was none), when it could be read.
  bool java_home_known = false;
  std::optional<platform::RegValue> java_home;
};

Result<PreparedEnvironment> prepare_environment(EnvScope scope);
// Sets JAVA_HOME (always REG_SZ).
Result<void> set_java_home(PreparedEnvironment& env, const std::string& value);
// Sets Path to rewrite_path of the prepared Path, keeping its type.
Result<void> set_path(PreparedEnvironment& env, const std::string& new_bin,
                      const std::vector<std::string>& configured_bins);
// Sets JAVA_HOME, then Path. When Path cannot be written, JAVA_HOME is put
// back as it was, so that the key is left as the switch found it.
Result<void> set_java_home_and_path(PreparedEnvironment& env, const std::string& jdk_dir, const std::string& new_bin,
                                    const std::vector<std::string>& configured_bins);

// Reads a registry value as text (the string types only); none when missing or
// of another type.
std::optional<std::string> read_registry_text(platform::RegKey& key, std::string_view name);

}  // namespace tarnix
