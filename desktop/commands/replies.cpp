/*
 * Turns command results into ordered JSON for the page and writes it out as text. Each record
 * becomes an object whose members appear in the order listed here. Absent optional texts become
 * null, pairs become two-element arrays, and lists become arrays built element by element through
 * the matching overload. write_reply is the last step: it turns any of these values into the
 * compact body of a successful reply.
 */
#include "desktop/commands/replies.h"

#include <nlohmann/json.hpp>

namespace tarnix::desktop {

ReplyJson to_reply(const std::optional<std::string>& text) {
  // An empty optional becomes JSON null, so the page receives the key with null rather than a
  // missing key.
  if (!text) return nullptr;
  return *text;
}

// Each object reply lists its members in the order the page receives them.

ReplyJson to_reply(const ConfiguredJdk& jdk) {
  return ReplyJson::object({{"alias", jdk.alias},
                            {"path", jdk.path},
                            {"detected_version", to_reply(jdk.detected_version)},
                            {"vendor", to_reply(jdk.vendor)},
                            {"is_current", jdk.is_current},
                            {"is_valid", jdk.is_valid}});
}

ReplyJson to_reply(const DiscoveredJdk& jdk) {
  return ReplyJson::object({{"path", jdk.path},
                            {"detected_version", to_reply(jdk.detected_version)},
                            {"vendor", to_reply(jdk.vendor)},
                            {"suggested_alias", jdk.suggested_alias},
                            {"already_configured", jdk.already_configured}});
}

ReplyJson to_reply(const DoctorCheck& check) {
  return ReplyJson::object({{"name", check.name},
                            {"status", check_status_name(check.status)},
                            {"message", check.message},
                            {"suggestion", to_reply(check.suggestion)}});
}

ReplyJson to_reply(const EnvStatus& status) {
  return ReplyJson::object({{"java_home", to_reply(status.java_home)},
                            {"java_home_valid", status.java_home_valid},
                            {"current_alias", to_reply(status.current_alias)},
                            {"java_in_path", to_reply(status.java_in_path)},
                            {"java_version_output", to_reply(status.java_version_output)},
                            {"is_elevated", status.is_elevated}});
}

ReplyJson to_reply(const VerifyResult& result) {
  return ReplyJson::object({{"alias", result.alias},
                            {"java_version_output", to_reply(result.java_version_output)},
                            {"javac_version_output", to_reply(result.javac_version_output)},
                            {"path_valid", result.path_valid}});
}

namespace {

// Each element goes through the to_reply overload for its type. An empty vector gives an empty
// array, never null.
template <typename T>
ReplyJson array_of(const std::vector<T>& items) {
  ReplyJson a = ReplyJson::array();
  for (const T& item : items) a.push_back(to_reply(item));
  return a;
}

}  // namespace

ReplyJson to_reply(const ScanResult& result) { return ReplyJson::object({{"found", array_of(result.found)}}); }

ReplyJson to_reply(const DoctorReport& report) { return ReplyJson::object({{"checks", array_of(report.checks)}}); }

ReplyJson to_reply(const ImportCandidate& candidate) { return ReplyJson::array({candidate.alias, candidate.path}); }

// Each half becomes its text or null, so metadata with neither value is sent as [null,null].
ReplyJson to_reply(const ProbedMetadata& metadata) {
  return ReplyJson::array({to_reply(metadata.version), to_reply(metadata.vendor)});
}

ReplyJson to_reply(const std::vector<ConfiguredJdk>& rows) { return array_of(rows); }

ReplyJson to_reply(const std::vector<std::string>& texts) {
  ReplyJson a = ReplyJson::array();
  for (const std::string& t : texts) a.push_back(t);
  return a;
}

// An indent of -1 writes everything on one line. The replace handler makes dump substitute invalid
// UTF-8 instead of throwing, so a reply can always be written.
std::string write_reply(const ReplyJson& value) {
  // nlohmann's compact form escapes exactly '"', '\\' and U+0000..U+001F
  // (\b \t \n \f \r, else \u00xx in lower case) when ensure_ascii is off.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tarnix::desktop
