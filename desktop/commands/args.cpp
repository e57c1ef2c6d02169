/*
 * Reads named arguments of one command from a CommandRequest. find locates a key and reports
 * whether the payload is bytes, the key is absent, or the key is present. Each public reader then
 * checks the type and wraps any reason through failure, so every error names both key and command.
 * Args keeps references to the command name and the request, which must outlive it.
 */
#include "desktop/commands/args.h"

#include "desktop/commands/jdk_list.h"
#include "desktop/commands/reasons.h"

namespace tarnix::desktop {

Args::Lookup Args::find(std::string_view key, const nlohmann::json*& value) const {
  const auto* json = std::get_if<nlohmann::json>(&request_.args);
  // A bytes payload has no keys at all, which is distinct from a missing key.
  if (json == nullptr) return Lookup::Bytes;
  // A payload that is not an object has no members.
  if (!json->is_object()) return Lookup::Absent;
  auto it = json->find(key);
  if (it == json->end()) return Lookup::Absent;
  value = &*it;
  return Lookup::Present;
}

std::string Args::failure(std::string_view key, std::string_view reason) const {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command_;
  out += "`: ";
  out += reason;
  return out;
}

std::string Args::not_json(std::string_view key, Lookup lookup) const {
  std::string reason = "command ";
  reason += command_;
  if (lookup == Lookup::Bytes) {
    reason += " expected a value for key ";
    reason += key;
    reason += " but the IPC call used a bytes payload";
  } else {
    reason += " missing required key ";
    reason += key;
  }
  // For a missing key the full text reads: "invalid args `alias` for command `use_jdk`: command
  // use_jdk missing required key alias".
  return failure(key, reason);
}

TextResult<std::string> Args::text(std::string_view key) const {
  const nlohmann::json* value = nullptr;
  Lookup lookup = find(key, value);
  if (lookup != Lookup::Present) return unexpected(not_json(key, lookup));
  if (!value->is_string()) return unexpected(failure(key, invalid_type(*value, "a string")));
  return value->get<std::string>();
}

TextResult<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  const nlohmann::json* value = nullptr;
  Lookup lookup = find(key, value);
  // Even an optional key fails on a bytes payload, since there is no JSON to look in.
  if (lookup == Lookup::Bytes) return unexpected(not_json(key, lookup));
  // JSON null counts as absent, but any other non-string value is still an error.
  if (lookup == Lookup::Absent || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return unexpected(failure(key, invalid_type(*value, "a string")));
  return std::optional<std::string>(value->get<std::string>());
}

TextResult<std::vector<DiscoveredJdk>> Args::jdks(std::string_view key) const {
  const nlohmann::json* value = nullptr;
  Lookup lookup = find(key, value);
  if (lookup != Lookup::Present) return unexpected(not_json(key, lookup));
  auto list = read_discovered_jdk_list(*value);
  // The list reader's reason is prefixed with the key and command like every other reader's.
  if (!list) return unexpected(failure(key, list.error()));
  return std::move(list).value();
}

}  // namespace tarnix::desktop
