// The JSON forms of command results, as the page reads them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/doctor/doctor.h"
#include "core/java/discovery.h"
#include "core/java/environment.h"
#include "core/java/manage.h"

namespace tarnix::desktop {

// Members keep the order in which they are written.
using ReplyJson = nlohmann::ordered_json;

// The reply of `scan_jdks`: the JDKs discovery found, in its order.
struct ScanResult {
  std::vector<DiscoveredJdk> found;
};

// The reply of `run_diagnostics`: the checks of the report, in its order.
struct DoctorReport {
  std::vector<DoctorCheck> checks;
};

// The reply of `probe_jdk_metadata`: both present or both none.
struct ProbedMetadata {
  std::optional<std::string> version;
  std::optional<std::string> vendor;
};

ReplyJson to_reply(const ConfiguredJdk& jdk);
ReplyJson to_reply(const DiscoveredJdk& jdk);
ReplyJson to_reply(const DoctorCheck& check);
ReplyJson to_reply(const EnvStatus& status);
ReplyJson to_reply(const VerifyResult& result);
ReplyJson to_reply(const ScanResult& result);
ReplyJson to_reply(const DoctorReport& report);

// A text, or null.
ReplyJson to_reply(const std::optional<std::string>& text);
// A pair: an array of two elements.
ReplyJson to_reply(const ImportCandidate& candidate);  // [alias, path]
ReplyJson to_reply(const ProbedMetadata& metadata);    // [version, vendor]

ReplyJson to_reply(const std::vector<ConfiguredJdk>& rows);
ReplyJson to_reply(const std::vector<std::string>& texts);

// Compact JSON text: no white space between tokens, non-ASCII characters
// unescaped, bytes that are not valid UTF-8 replaced by U+FFFD.
std::string write_reply(const ReplyJson& value);

}  // namespace tarnix::desktop
