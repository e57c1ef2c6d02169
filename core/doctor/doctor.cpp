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

const char* check_status_name(CheckStatus s) {
  switch (s) {
    case CheckStatus::Ok: return "Ok";
    case CheckStatus::Warning: return "Warning";
    case CheckStatus::Error: return "Error";
  }
  return "Error";
}

DoctorCheck check_ok(std::string name, std::string message) {
  return {std::move(name), CheckStatus::Ok, std::move(message), std::nullopt};
}

DoctorCheck check_warning(std::string name, std::string message, std::optional<std::string> suggestion) {
  return {std::move(name), CheckStatus::Warning, std::move(message), std::move(suggestion)};
}

DoctorCheck check_error(std::string name, std::string message, std::optional<std::string> suggestion) {
  return {std::move(name), CheckStatus::Error, std::move(message), std::move(suggestion)};
}

std::vector<DoctorCheck> run_doctor() {
  std::vector<DoctorCheck> checks;

  auto loaded = load_config_noting_problems();
  if (!loaded) {
    checks.push_back(check_error("Config", "Cannot load config: " + error_message(loaded.error()),
                                 "Delete or recreate the config file at %APPDATA%\\tarnix\\config.json"));
    return checks;
  }
  const Config& config = loaded->config;
  if (loaded->problem) {
    // The file is there but says nothing usable: the list is empty until it is
    // mended, and the next change moves it aside before writing a new one.
    auto path = config_path();
    checks.push_back(check_warning(
        "Config", "Config file could not be read (" + *loaded->problem + "); the list of JDKs starts empty",
        "Fix " + (path ? *path : std::string("config.json")) + " by hand, or leave it: the next change keeps it as " +
            loaded->backup.value_or(std::string()) + " and starts a new file"));
  } else {
    checks.push_back(check_ok("Config", "Config file loaded successfully"));
  }

  const JdkEntry* current_entry = nullptr;
  if (!config.current) {
    checks.push_back(check_warning("Current Version", "No Java version is currently selected",
                                   "Run 'tarnix use <alias>' to activate a version"));
  } else if (auto it = config.versions.find(*config.current); it != config.versions.end()) {
    current_entry = &it->second;
    checks.push_back(check_ok("Current Version", "Current alias '" + *config.current + "' exists in config"));
  } else {
    checks.push_back(check_error("Current Version",
                                 "Current alias '" + *config.current + "' is not present in the versions list",
                                 "Run 'tarnix use <alias>' with a valid alias"));
  }

  const auto java_home = read_user_java_home();
  if (!java_home) {
    checks.push_back(
        check_error("JAVA_HOME", "JAVA_HOME is not set in the user environment", "Run 'tarnix use <alias>' to set it"));
  } else if (check_jdk_root(*java_home)) {
    checks.push_back(check_ok("JAVA_HOME", "JAVA_HOME = " + *java_home));
  } else {
    checks.push_back(check_error("JAVA_HOME", "JAVA_HOME = " + *java_home + " (path is not a valid JDK)",
                                 "Run 'tarnix use <alias>' to set a valid path"));
  }

  if (auto java = find_on_path("java")) {
    checks.push_back(check_ok("java in PATH", "Found: " + *java));
  } else {
    checks.push_back(check_warning("java in PATH", "java is not found in the current terminal's PATH",
                                   "Open a new terminal after running 'tarnix use' \xE2\x80\x94 Windows env changes "
                                   "don't affect already-open terminals"));
  }
  if (auto javac = find_on_path("javac")) {
    checks.push_back(check_ok("javac in PATH", "Found: " + *javac));
  } else {
    checks.push_back(check_warning("javac in PATH", "javac is not found in the current terminal's PATH",
                                   "Open a new terminal after running 'tarnix use'"));
  }

  std::vector<const std::string*> aliases;
  aliases.reserve(config.versions.size());
  for (const auto& [alias, entry] : config.versions) aliases.push_back(&alias);
  std::sort(aliases.begin(), aliases.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* alias : aliases) {
    const JdkEntry& entry = config.versions.at(*alias);
    const std::string name = "JDK '" + *alias + "'";
    if (auto ok = check_jdk_root(entry.path)) {
      checks.push_back(check_ok(name, "Path valid: " + entry.path));
    } else {
      checks.push_back(
          check_error(name, error_message(ok.error()),
                      "Run 'tarnix remove " + hint_argument(*alias) + "' then re-add with a correct path"));
    }
  }

  if (java_home && current_entry && text::to_lower(current_entry->path) != text::to_lower(*java_home)) {
    checks.push_back(check_warning("JAVA_HOME Consistency",
                                   "JAVA_HOME (" + *java_home + ") does not match selected alias '" + *config.current +
                                       "' path (" + current_entry->path + ")",
                                   "Run 'tarnix use " + hint_argument(*config.current) + "' to resync"));
  }
  return checks;
}

}  // namespace tarnix
