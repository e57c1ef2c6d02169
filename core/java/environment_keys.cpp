// JAVA_HOME and Path in the user's and the machine's environment keys.
#include "core/java/environment_keys.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/utf.h"

namespace tarnix {
namespace {

using platform::RegKey;
using platform::RegRoot;

constexpr const char* kUserKey = "Environment";
constexpr const char* kSystemKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The texts of one environment's errors.
struct EnvTexts {
  const char* java_home_prefix;
  const char* path_prefix;
  const char* path_read_prefix;
};

const EnvTexts& texts(EnvScope scope) {
  static constexpr EnvTexts kUser{"Cannot write JAVA_HOME: ", "Cannot write Path: ", "Cannot read Path: "};
  static constexpr EnvTexts kSystem{
      "Cannot write system JAVA_HOME: ", "Cannot write system Path: ", "Cannot read system Path: "};
  return scope == EnvScope::System ? kSystem : kUser;
}

bool is_string_type(std::uint32_t type) {
  return type == platform::kRegSz || type == platform::kRegExpandSz || type == platform::kRegMultiSz;
}

// Path is one text: a multi-string would lose every entry after its first
// NUL, so only the two single-text types can be rewritten.
bool is_path_type(std::uint32_t type) { return type == platform::kRegSz || type == platform::kRegExpandSz; }

std::string encode_text(std::string_view value) { return platform::reg_string_data(text::utf8_to_utf16_lossy(value)); }

Result<std::unique_ptr<RegKey>> open_env(EnvScope scope, bool write) {
  return scope == EnvScope::System ? open_system_environment(write) : open_user_environment(write);
}

// Path as stored: its units and type; type none when there is no Path.
struct StoredPath {
  std::u16string units;
  std::uint32_t type = platform::kRegNone;
};

// Reads Path, else PATH. A value that exists but cannot be read, or is not a
// single text, is an error: rewriting it would lose what it holds.
Result<StoredPath> read_stored_path(RegKey& key, EnvScope scope) {
  const char* prefix = texts(scope).path_read_prefix;
  for (const char* name : {"Path", "PATH"}) {
    auto raw = key.query_value(name);
    if (!raw) {
      if (raw.error().code == platform::kErrorFileNotFound) continue;
      return unexpected(CoreError::registry(prefix + raw.error().description));
    }
    if (!is_path_type(raw->type)) {
      return unexpected(CoreError::registry(std::string(prefix) + "the value " + name + " has type " +
                                            std::to_string(raw->type) + ", not a string type"));
    }
    return StoredPath{platform::reg_string_units(raw->data), raw->type};
  }
  return StoredPath{};
}

bool is_space_unit(char16_t unit) { return text::is_unicode_space(unit); }

}  // namespace

Result<std::unique_ptr<RegKey>> open_user_environment(bool write) {
  auto key =
      platform::current().open_key(RegRoot::CurrentUser, kUserKey, write ? platform::kKeyWrite : platform::kKeyRead);
  if (!key) return unexpected(CoreError::registry("Cannot open HKCU\\Environment: " + key.error().description));
  return std::move(*key);
}

Result<std::unique_ptr<RegKey>> open_system_environment(bool write) {
  auto key =
      platform::current().open_key(RegRoot::LocalMachine, kSystemKey, write ? platform::kKeyWrite : platform::kKeyRead);
  if (!key) {
    return unexpected(
        CoreError::registry("Cannot open HKLM system environment (run as administrator?): " + key.error().description));
  }
  return std::move(*key);
}

std::optional<std::string> read_registry_text(RegKey& key, std::string_view name) {
  auto raw = key.query_value(name);
  if (!raw || !is_string_type(raw->type)) return std::nullopt;
  return text::utf16_to_utf8(platform::reg_string_units(raw->data));
}

std::optional<std::string> read_user_java_home() {
  auto key = open_user_environment(false);
  if (!key) return std::nullopt;
  return read_registry_text(**key, "JAVA_HOME");
}

std::u16string rewrite_path(std::u16string_view current, std::string_view new_bin,
                            const std::vector<std::string>& configured_bins) {
  // The lower-cased entries that are dropped, looked up at once:
  // a long Path against many configured JDKs stays linear.
  std::unordered_set<std::string> dropped;
  dropped.reserve(configured_bins.size() + 1);
  for (const auto& bin : configured_bins) dropped.insert(text::to_lower(bin));
  dropped.insert(text::to_lower(new_bin));

  std::u16string updated = text::utf8_to_utf16_lossy(new_bin);
  updated.reserve(updated.size() + current.size() + 1);
  std::size_t start = 0;
  while (start <= current.size()) {
    std::size_t end = current.find(u';', start);
    if (end == std::u16string_view::npos) end = current.size();
    std::u16string_view entry = current.substr(start, end - start);
    // White space is never a surrogate, so trimming unit by unit trims
    // characters.
    while (!entry.empty() && is_space_unit(entry.front())) entry.remove_prefix(1);
    while (!entry.empty() && is_space_unit(entry.back())) entry.remove_suffix(1);
    // Unpaired surrogates are read as U+FFFD.
    if (!entry.empty() && !dropped.count(text::to_lower(text::utf16_to_utf8(entry)))) {
      updated.push_back(u';');
      updated.append(entry);
    }
    start = end + 1;
  }
  return updated;
}

Result<PreparedEnvironment> prepare_environment(EnvScope scope) {
  auto key = open_env(scope, true);
  if (!key) return pass_error(key);
  auto stored = read_stored_path(**key, scope);
  if (!stored) return pass_error(stored);
  PreparedEnvironment env;
  env.scope = scope;
  env.key = std::move(*key);
  env.path = std::move(stored->units);
  // Keep the value's own type; a new Path is REG_EXPAND_SZ so that %VAR%
  // references in its entries expand.
  env.path_type = stored->type == platform::kRegNone ? platform::kRegExpandSz : stored->type;
  if (auto old = env.key->query_value("JAVA_HOME")) {
    env.java_home_known = true;
    env.java_home = std::move(*old);
  } else {
    env.java_home_known = old.error().code == platform::kErrorFileNotFound;
  }
  return env;
}

Result<void> set_java_home(PreparedEnvironment& env, const std::string& value) {
  auto set = env.key->set_value("JAVA_HOME", platform::kRegSz, encode_text(value));
  if (!set) return unexpected(CoreError::registry(texts(env.scope).java_home_prefix + set.error().description));
  return {};
}

Result<void> set_path(PreparedEnvironment& env, const std::string& new_bin,
                      const std::vector<std::string>& configured_bins) {
  const std::u16string updated = rewrite_path(env.path, new_bin, configured_bins);
  auto set = env.key->set_value("Path", env.path_type, platform::reg_string_data(updated));
  if (!set) return unexpected(CoreError::registry(texts(env.scope).path_prefix + set.error().description));
  return {};
}

Result<void> set_java_home_and_path(PreparedEnvironment& env, const std::string& jdk_dir, const std::string& new_bin,
                                    const std::vector<std::string>& configured_bins) {
  if (auto r = set_java_home(env, jdk_dir); !r) return r;
  auto path = set_path(env, new_bin, configured_bins);
  if (!path && env.java_home_known) {
    // The error that stopped the switch is the one reported; putting the
    // old value back is all that can be done here.
    if (env.java_home) {
      (void)env.key->set_value("JAVA_HOME", env.java_home->type, env.java_home->data);
    } else {
      (void)env.key->delete_value("JAVA_HOME");
    }
  }
  return path;
}

}  // namespace tarnix
