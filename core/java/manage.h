// Managing the configured JDKs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/java/error.h"

namespace tarnix {

struct ConfiguredJdk {
  std::string alias;
  std::string path;
  std::optional<std::string> detected_version;
  std::optional<std::string> vendor;
  bool is_current = false;
  bool is_valid = false;
  friend bool operator==(const ConfiguredJdk&, const ConfiguredJdk&) = default;
};

struct VerifyResult {
  std::string alias;
  std::optional<std::string> java_version_output;
  std::optional<std::string> javac_version_output;
  bool path_valid = false;
  friend bool operator==(const VerifyResult&, const VerifyResult&) = default;
};

// (suggested alias, folder)
using ImportCandidate = std::pair<std::string, std::string>;

Result<std::vector<ConfiguredJdk>> list_configured();
Result<std::optional<std::string>> read_current_alias();
Result<void> add_alias(const std::string& alias, const std::string& path);
Result<void> remove_alias(const std::string& alias);
Result<void> refresh_alias(const std::string& alias);
Result<VerifyResult> verify_alias(const std::string& alias);
std::optional<ImportCandidate> import_candidate();

}  // namespace tarnix
