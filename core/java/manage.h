// Managing the configured JDKs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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

// The user's JAVA_HOME proposed for adding.
struct ImportCandidate {
  std::string alias;  // suggested, not made unique
  std::string path;   // as read, trailing separators included
  friend bool operator==(const ImportCandidate&, const ImportCandidate&) = default;
};

Result<std::vector<ConfiguredJdk>> list_configured();
Result<std::optional<std::string>> read_current_alias();

// Refuses an alias that is empty or only white space, or that holds a
// control character or an invisible formatting character (a terminal escape,
// NUL, a bidirectional override such as U+202E): aliases are printed as they
// are by every listing.
Result<void> check_new_alias(std::string_view alias);
// Checks a folder chosen to be added, by the rule of every add: no control
// character (refused before the system reads the path, which would end it at
// a NUL), a JDK folder (check_jdk_root), and one that Path can hold. Gives the
// form in which it is stored (storable_folder).
Result<std::string> check_new_folder(std::string_view path);
// Checks the alias and the folder, and stores the folder's full path with
// what inspection finds.
Result<void> add_alias(const std::string& alias, const std::string& path);
Result<void> remove_alias(const std::string& alias);
Result<void> refresh_alias(const std::string& alias);
Result<VerifyResult> verify_alias(const std::string& alias);
std::optional<ImportCandidate> import_candidate();

// Adds JDKs that discovery found, each under its suggested alias made unique
// against the configured aliases and those this adder stored before. The
// folder is not checked again; its full path is stored with what inspection
// finds now.
class DiscoveredAdder {
 public:
  // Aliases taken: those of the configuration as loaded now.
  static Result<DiscoveredAdder> for_configuration();
  explicit DiscoveredAdder(std::unordered_set<std::string> taken = {}) : taken_(std::move(taken)) {}

  // The alias the JDK was stored under. A failed add takes no alias, so a
  // later JDK may be given the same one.
  Result<std::string> add(std::string_view path, const std::string& suggested_alias);

 private:
  std::unordered_set<std::string> taken_;
};

}  // namespace tarnix
