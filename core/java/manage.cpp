// Listing, adding, removing, refreshing and verifying configured JDKs.
#include "core/java/manage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/java/folder_path.h"
#include "core/java/inspect.h"
#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/controls.h"
#include "core/text/split.h"

namespace tarnix {

// Each entry's strings are moved out of the loaded configuration, which is dropped on return;
// check_jdk_root must read entry.path before the move below, or it would test an empty path.
Result<std::vector<ConfiguredJdk>> list_configured() {
  auto config = load_config();
  if (!config) return pass_error(config);

  std::vector<ConfiguredJdk> rows;
  for (auto& [alias, entry] : config->versions) {
    ConfiguredJdk row;
    row.alias = alias;
    // With no current alias set, every row has is_current false.
    row.is_current = config->current && *config->current == alias;
    // The folder is checked on disk at each listing, so is_valid reflects the folder now, not when
    // it was added.
    row.is_valid = check_jdk_root(entry.path).has_value();
    row.path = std::move(entry.path);
    row.detected_version = std::move(entry.detected_version);
    row.vendor = std::move(entry.vendor);
    rows.push_back(std::move(row));
  }
  // std::string compares its bytes as unsigned values: plain byte order.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.alias < b.alias; });
  return rows;
}

// None when no current alias is set; an error only when the configuration cannot be loaded.
Result<std::optional<std::string>> read_current_alias() {
  auto config = load_config();
  if (!config) return pass_error(config);
  return std::move(config->current);
}

// Emptiness is judged on the trimmed text, so "  " is refused, but " a " passes and is used as
// written, untrimmed.
Result<void> check_new_alias(std::string_view alias) {
  if (text::trim(alias).empty()) return unexpected(CoreError::other("Alias must not be empty or only white space"));
  if (auto c = text::first_control_or_format(alias)) {
    return unexpected(CoreError::other("Alias must not contain control or invisible formatting characters (it holds " +
                                       text::code_point_name(*c) + ")"));
  }
  return {};
}

// Control characters are refused before check_jdk_root touches the file system.
Result<std::string> check_new_folder(std::string_view path) {
  if (auto ok = refuse_control_characters(path); !ok) return pass_error(ok);
  if (auto ok = check_jdk_root(path); !ok) return pass_error(ok);
  return storable_folder(path);
}

Result<void> add_alias(const std::string& alias, const std::string& path) {
  if (auto ok = check_new_alias(alias); !ok) return pass_error(ok);
  // Trailing separators are removed before any check, so "C:\jdk\" and "C:\jdk" are checked and
  // stored alike.
  auto folder = check_new_folder(text::trim_trailing_separators(path));
  if (!folder) return pass_error(folder);
  auto added = add_entry(alias, make_entry(*folder));
  if (!added) return pass_error(added);
  return {};
}

Result<void> remove_alias(const std::string& alias) {
  auto removed = remove_entry(alias);
  if (!removed) return pass_error(removed);
  return {};
}

// The stored path is inspected again by make_entry and the entry replaced; the path is not checked
// with check_jdk_root first, so an entry whose folder has gone is still rewritten.
Result<void> refresh_alias(const std::string& alias) {
  auto entry = load_entry(alias);
  if (!entry) return pass_error(entry);
  auto saved = upsert_entry(alias, make_entry(entry->path));
  if (!saved) return pass_error(saved);
  return {};
}

Result<VerifyResult> verify_alias(const std::string& alias) {
  auto entry = load_entry(alias);
  if (!entry) return pass_error(entry);

  VerifyResult result;
  result.alias = alias;
  // path_valid and the two outputs are found independently: the programs are still run when the
  // folder check fails.
  result.path_valid = check_jdk_root(entry->path).has_value();
  const std::string bin = bin_folder_of(entry->path);
  result.java_version_output = query_version_text(bin + "\\java.exe");
  result.javac_version_output = query_version_text(bin + "\\javac.exe");
  return result;
}

// Any failure here means no proposal rather than an error: no JAVA_HOME, a relative one, or one
// that is not a JDK folder.
std::optional<ImportCandidate> import_candidate() {
  auto java_home = read_user_java_home();
  if (!java_home) return std::nullopt;
  // A relative value names no folder of its own: only the current folder of
  // whoever reads it decides where it leads.
  if (!platform::current().is_absolute(*java_home)) return std::nullopt;
  if (!check_jdk_root(*java_home)) return std::nullopt;
  std::optional<std::string> version;
  // When probing finds nothing, suggest_alias is given no version.
  if (auto probe = probe_metadata(*java_home)) version = probe->version;
  return ImportCandidate{suggest_alias(*java_home, version), *java_home};
}

// The taken aliases are a snapshot of the configuration at this call; aliases stored later by
// other means are not seen by this adder.
Result<DiscoveredAdder> DiscoveredAdder::for_configuration() {
  auto config = load_config();
  if (!config) return pass_error(config);
  std::unordered_set<std::string> taken;
  taken.reserve(config->versions.size());
  for (const auto& [alias, entry] : config->versions) taken.insert(alias);
  return DiscoveredAdder(std::move(taken));
}

Result<std::string> DiscoveredAdder::add(std::string_view path, const std::string& suggested_alias) {
  // The alias is made unique before it is checked, so the checked alias is the one stored.
  std::string alias = unique_alias(suggested_alias, taken_);
  if (auto ok = check_new_alias(alias); !ok) return pass_error(ok);
  // Only the stored form is computed; unlike add_alias, neither check_jdk_root nor
  // refuse_control_characters runs here.
  auto folder = storable_folder(text::trim_trailing_separators(path));
  if (!folder) return pass_error(folder);
  auto added = add_entry(alias, make_entry(*folder));
  if (!added) return pass_error(added);
  // Recording the alias here is what lets later adds from this adder avoid it without reloading
  // the configuration.
  taken_.insert(alias);
  return alias;
}

}  // namespace tarnix
