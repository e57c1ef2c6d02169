// The bodies of the desktop commands, one per command and named as it. Each
// takes the arguments the dispatcher read and returns its result or the text
// of the error it met.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/expected.h"
#include "core/java/discovery.h"
#include "core/java/environment.h"
#include "core/java/manage.h"
#include "desktop/commands/replies.h"

namespace tarnix::desktop {

TextResult<std::vector<ConfiguredJdk>> list_versions();
TextResult<void> add_jdk(const std::string& alias, const std::string& path);
TextResult<void> remove_jdk(const std::string& alias);
// The warning of a switch whose machine-wide part failed, or none.
TextResult<std::optional<std::string>> use_jdk(const std::string& alias);
TextResult<VerifyResult> verify_jdk(const std::string& alias);
TextResult<void> refresh_jdk(const std::string& alias);
TextResult<EnvStatus> get_env_status();
ScanResult scan_jdks();
// The alias under which the JDK was stored.
TextResult<std::string> add_discovered_jdk(const std::string& path, const std::string& suggested_alias);
// The aliases stored, in the order of the records; fails only when the
// configuration cannot be loaded.
TextResult<std::vector<std::string>> add_all_discovered(const std::vector<DiscoveredJdk>& jdks);
DoctorReport run_diagnostics();
TextResult<std::string> get_config_path();
TextResult<std::string> get_config_dir();
std::optional<ImportCandidate> import_java_home();
TextResult<std::optional<std::string>> get_current_alias();
TextResult<void> validate_jdk_path(const std::string& path);
TextResult<ProbedMetadata> probe_jdk_metadata(const std::string& path);
std::string get_suggested_alias(const std::string& path, const std::optional<std::string>& version);

}  // namespace tarnix::desktop
