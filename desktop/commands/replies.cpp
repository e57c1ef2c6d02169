#include "desktop/commands/replies.h"

#include <nlohmann/json.hpp>

namespace tarnix::desktop {

ReplyJson to_reply(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return *text;
}

ReplyJson to_reply(const ConfiguredJdk& jdk) {
  ReplyJson j = ReplyJson::object();
  j["alias"] = jdk.alias;
  j["path"] = jdk.path;
  j["detected_version"] = to_reply(jdk.detected_version);
  j["vendor"] = to_reply(jdk.vendor);
  j["is_current"] = jdk.is_current;
  j["is_valid"] = jdk.is_valid;
  return j;
}

ReplyJson to_reply(const DiscoveredJdk& jdk) {
  ReplyJson j = ReplyJson::object();
  j["path"] = jdk.path;
  j["detected_version"] = to_reply(jdk.detected_version);
  j["vendor"] = to_reply(jdk.vendor);
  j["suggested_alias"] = jdk.suggested_alias;
  j["already_configured"] = jdk.already_configured;
  return j;
}

ReplyJson to_reply(const DoctorCheck& check) {
  ReplyJson j = ReplyJson::object();
  j["name"] = check.name;
  j["status"] = check_status_name(check.status);
  j["message"] = check.message;
  j["suggestion"] = to_reply(check.suggestion);
  return j;
}

ReplyJson to_reply(const EnvStatus& status) {
  ReplyJson j = ReplyJson::object();
  j["java_home"] = to_reply(status.java_home);
  j["java_home_valid"] = status.java_home_valid;
  j["current_alias"] = to_reply(status.current_alias);
  j["java_in_path"] = to_reply(status.java_in_path);
  j["java_version_output"] = to_reply(status.java_version_output);
  j["is_elevated"] = status.is_elevated;
  return j;
}

ReplyJson to_reply(const VerifyResult& result) {
  ReplyJson j = ReplyJson::object();
  j["alias"] = result.alias;
  j["java_version_output"] = to_reply(result.java_version_output);
  j["javac_version_output"] = to_reply(result.javac_version_output);
  j["path_valid"] = result.path_valid;
  return j;
}

namespace {

template <typename T>
ReplyJson array_of(const std::vector<T>& items) {
  ReplyJson a = ReplyJson::array();
  for (const T& item : items) a.push_back(to_reply(item));
  return a;
}

}  // namespace

ReplyJson to_reply(const ScanResult& result) {
  ReplyJson j = ReplyJson::object();
  j["found"] = array_of(result.found);
  return j;
}

ReplyJson to_reply(const DoctorReport& report) {
  ReplyJson j = ReplyJson::object();
  j["checks"] = array_of(report.checks);
  return j;
}

ReplyJson to_reply(const ImportCandidate& candidate) {
  return ReplyJson::array({candidate.alias, candidate.path});
}

ReplyJson to_reply(const ProbedMetadata& metadata) {
  ReplyJson a = ReplyJson::array();
  a.push_back(to_reply(metadata.version));
  a.push_back(to_reply(metadata.vendor));
  return a;
}

ReplyJson to_reply(const std::vector<ConfiguredJdk>& rows) { return array_of(rows); }

ReplyJson to_reply(const std::vector<std::string>& texts) {
  ReplyJson a = ReplyJson::array();
  for (const std::string& t : texts) a.push_back(t);
  return a;
}

std::string write_reply(const ReplyJson& value) {
  // nlohmann's compact form escapes exactly '"', '\\' and U+0000..U+001F
  // (\b \t \n \f \r, else \u00xx in lower case) when ensure_ascii is off.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tarnix::desktop
