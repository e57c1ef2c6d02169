// Listing, adding, removing, refreshing and verifying configured JDKs.
#include "core/java/manage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/java/inspect.h"
#include "core/text.h"

namespace tarnix {

Result<std::vector<ConfiguredJdk>> list_configured() {
  auto config = load_config();
  if (!config) return unexpected(std::move(config).error());

  std::vector<ConfiguredJdk> rows;
  rows.reserve(config->versions.size());
  for (const auto& [alias, entry] : config->versions) {
    ConfiguredJdk row;
    row.alias = alias;
    row.path = entry.path;
    row.detected_version = entry.detected_version;
    row.vendor = entry.vendor;
    row.is_current = config->current && *config->current == alias;
    row.is_valid = check_jdk_root(entry.path).has_value();
    rows.push_back(std::move(row));
  }
  // std::string compares its bytes as unsigned values: plain byte order.
  std::sort(rows.begin(), rows.end(), [](const ConfiguredJdk& a, const ConfiguredJdk& b) { return a.alias < b.alias; });
  return rows;
}

Result<std::optional<std::string>> read_current_alias() {
  auto config = load_config();
  if (!config) return unexpected(std::move(config).error());
  return std::move(config->current);
}

Result<void> add_alias(const std::string& alias, const std::string& path) {
  const std::string trimmed(text::trim_trailing_separators(path));
  if (auto ok = check_jdk_root(trimmed); !ok) return unexpected(ok.error());
  auto added = add_entry(alias, make_entry(trimmed));
  if (!added) return unexpected(std::move(added).error());
  return {};
}

Result<void> remove_alias(const std::string& alias) {
  auto removed = remove_entry(alias);
  if (!removed) return unexpected(std::move(removed).error());
  return {};
}

Result<void> refresh_alias(const std::string& alias) {
  auto config = load_config();
  if (!config) return unexpected(std::move(config).error());
  auto it = config->versions.find(alias);
  if (it == config->versions.end()) return unexpected(CoreError::alias_not_found(alias));
  auto saved = upsert_entry(alias, make_entry(it->second.path));
  if (!saved) return unexpected(std::move(saved).error());
  return {};
}

Result<VerifyResult> verify_alias(const std::string& alias) {
  auto config = load_config();
  if (!config) return unexpected(std::move(config).error());
  auto it = config->versions.find(alias);
  if (it == config->versions.end()) return unexpected(CoreError::alias_not_found(alias));

  VerifyResult result;
  result.alias = alias;
  result.path_valid = check_jdk_root(it->second.path).has_value();
  const std::string root(text::trim_trailing_separators(it->second.path));
  result.java_version_output = query_version_text(root + "\\bin\\java.exe");
  result.javac_version_output = query_version_text(root + "\\bin\\javac.exe");
  return result;
}

std::optional<ImportCandidate> import_candidate() {
  auto java_home = read_user_java_home();
  if (!java_home) return std::nullopt;
  if (!check_jdk_root(*java_home)) return std::nullopt;
  std::optional<std::string> version;
  if (auto probe = probe_metadata(*java_home)) version = probe->version;
  return ImportCandidate{suggest_alias(*java_home, version), *java_home};
}

}  // namespace tarnix
