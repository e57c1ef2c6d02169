// The diagnostics report: one check per finding, in a fixed order.
#include "core/doctor/doctor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/java/error.h"
#include "core/java/find_on_path.h"
#include "core/java/inspect.h"
#include "core/text/case.h"

namespace tarnix {

// An out-of-range value falls past the switch and is named "Error".
const char* check_status_name(CheckStatus s) {
  switch (s) {
    case CheckStatus::Ok: return "Ok";
    case CheckStatus::Warning: return "Warning";
    case CheckStatus::Error: return "Error";
  }
  return "Error";
}

// A passing check carries no suggestion.
DoctorCheck check_ok(std::string name, std::string message) {
  return {std::move(name), CheckStatus::Ok, std::move(message), std::nullopt};
}

DoctorCheck check_warning(std::string name, std::string message, std::optional<std::string> suggestion) {
  return {std::move(name), CheckStatus::Warning, std::move(message), std::move(suggestion)};
}

DoctorCheck check_error(std::string name, std::string message, std::optional<std::string> suggestion) {
  return {std::move(name), CheckStatus::Error, std::move(message), std::move(suggestion)};
}

namespace {

// Whether config.json was read.
DoctorCheck config_check(const LoadedConfig& loaded) {
  if (!loaded.problem) return check_ok("Config", "Config file loaded successfully");
  // The file is there but says nothing usable: the list is empty until it is
  // mended, and the next change moves it aside before writing a new one.
  auto path = config_path();
  // When config_path gives nothing the file is named plainly as config.json; the backup name is
  // empty when the loader reported none.
  return check_warning(
      "Config", "Config file could not be read (" + *loaded.problem + "); the list of JDKs starts empty",
      "Fix " + (path ? *path : std::string("config.json")) + " by hand, or leave it: the next change keeps it as " +
          loaded.backup.value_or(std::string()) + " and starts a new file");
}

// Whether the current alias names an entry.
DoctorCheck current_check(const Config& config) {
  if (!config.current) {
    return check_warning("Current Version", "No Java version is currently selected",
                         "Run 'tarnix use <alias>' to activate a version");
  }
  // A selected alias that versions lacks is an error, while no selection at all is only a warning.
  if (config.versions.count(*config.current))
    return check_ok("Current Version", "Current alias '" + *config.current + "' exists in config");
  return check_error("Current Version", "Current alias '" + *config.current + "' is not present in the versions list",
                     "Run 'tarnix use <alias>' with a valid alias");
}

// Whether the user's JAVA_HOME is set to a JDK.
DoctorCheck java_home_check(const std::optional<std::string>& java_home) {
  if (!java_home)
    return check_error("JAVA_HOME", "JAVA_HOME is not set in the user environment",
                       "Run 'tarnix use <alias>' to set it");
  // A set value passes only when check_jdk_root accepts it as a JDK root.
  if (check_jdk_root(*java_home)) return check_ok("JAVA_HOME", "JAVA_HOME = " + *java_home);
  return check_error("JAVA_HOME", "JAVA_HOME = " + *java_home + " (path is not a valid JDK)",
                     "Run 'tarnix use <alias>' to set a valid path");
}

// Whether the program's own search path finds `program`.
DoctorCheck on_path_check(const std::string& program, const std::string& suggestion) {
  const std::string name = program + " in PATH";
  // A program that cannot be found is only a warning, with the suggestion chosen by the caller.
  if (auto found = find_on_path(program)) return check_ok(name, "Found: " + *found);
  return check_warning(name, program + " is not found in the current terminal's PATH", suggestion);
}

// One check per configured JDK, by alias (byte order): whether its folder is
// still a JDK.
void add_jdk_checks(const Config& config, std::vector<DoctorCheck>& checks) {
  std::vector<std::string> aliases;
  // Aliases are copied and sorted so the report order does not depend on the container's order.
  for (const auto& [alias, entry] : config.versions) aliases.push_back(alias);
  std::sort(aliases.begin(), aliases.end());
  for (const std::string& alias : aliases) {
    const JdkEntry& entry = config.versions.at(alias);
    const std::string name = "JDK '" + alias + "'";
    if (auto ok = check_jdk_root(entry.path)) {
      checks.push_back(check_ok(name, "Path valid: " + entry.path));
    } else {
      // check_jdk_root's error becomes the message, and the alias goes through hint_argument
      // before it is put in the suggested command.
      checks.push_back(check_error(name, error_message(ok.error()),
                                   "Run 'tarnix remove " + hint_argument(alias) + "' then re-add with a correct path"));
    }
  }
}

// A warning when JAVA_HOME is not the current entry's folder; none otherwise.
std::optional<DoctorCheck> consistency_check(const Config& config, const std::optional<std::string>& java_home) {
  // No warning when either side is unset; java_home_check and current_check already report those
  // cases.
  if (!java_home || !config.current) return std::nullopt;
  auto it = config.versions.find(*config.current);
  // An alias missing from versions is left to current_check; the paths are compared after
  // to_lower, so "C:\JDK" matches "c:\jdk".
  if (it == config.versions.end() || text::to_lower(it->second.path) == text::to_lower(*java_home)) return std::nullopt;
  return check_warning("JAVA_HOME Consistency",
                       "JAVA_HOME (" + *java_home + ") does not match selected alias '" + *config.current + "' path (" +
                           it->second.path + ")",
                       "Run 'tarnix use " + hint_argument(*config.current) + "' to resync");
}

}  // namespace

// Reads the config and JAVA_HOME once each and builds the checks in a fixed order: config, current
// alias, JAVA_HOME, java and javac on PATH, one per JDK, then consistency when it applies.
std::vector<DoctorCheck> run_doctor() {
  auto loaded = load_config_noting_problems();
  // A config that cannot be loaded at all yields this single error and nothing else is examined; a
  // file that loads with a problem is reported by config_check instead.
  if (!loaded) {
    return {check_error("Config", "Cannot load config: " + error_message(loaded.error()),
                        "Delete or recreate the config file at %APPDATA%\\tarnix\\config.json")};
  }
  const Config& config = loaded->config;
  const auto java_home = read_user_java_home();
  std::vector<DoctorCheck> checks = {
      config_check(*loaded),
      current_check(config),
      java_home_check(java_home),
      on_path_check("java",
                    "Open a new terminal after running 'tarnix use' \xE2\x80\x94 Windows env changes "
                    "don't affect already-open terminals"),
      on_path_check("javac", "Open a new terminal after running 'tarnix use'"),
  };
  // The per-JDK checks come after the five fixed ones and before the consistency warning.
  add_jdk_checks(config, checks);
  if (auto consistency = consistency_check(config, java_home)) checks.push_back(std::move(*consistency));
  return checks;
}

}  // namespace tarnix
