#include "core/java/config_store.h"

#include <random>

#include <nlohmann/json.hpp>

#include "core/java/json_reader.h"
#include "core/platform/platform.h"
#include "core/text.h"

namespace tarnix {
namespace {

using json::Value;
using Type = json::Value::Type;

constexpr const char* kFileName = "config.json";

std::string type_error(const Value& v, std::string_view expected) {
  return json::describe("invalid type: " + json::describe_kind(v) + ", expected " + std::string(expected), v.pos);
}

Expected<std::optional<std::string>, std::string> read_optional_text(const Value& v) {
  if (v.type == Type::Null) return std::optional<std::string>();
  if (v.type == Type::String) return std::optional<std::string>(v.text);
  return unexpected(type_error(v, "a string"));
}

Expected<std::string, std::string> read_text(const Value& v) {
  if (v.type == Type::String) return v.text;
  return unexpected(type_error(v, "a string"));
}

Expected<JdkEntry, std::string> read_entry(const Value& v) {
  JdkEntry e;
  if (v.type == Type::Array) {
    const auto& el = v.elements;
    if (el.size() < 3)
      return unexpected(json::describe(
          "invalid length " + std::to_string(el.size()) + ", expected struct JdkEntry with 3 elements", v.pos));
    if (el.size() > 3) return unexpected(json::describe("trailing characters", el[3].pos));
    auto path = read_text(el[0]);
    if (!path) return unexpected(path.error());
    auto ver = read_optional_text(el[1]);
    if (!ver) return unexpected(ver.error());
    auto vendor = read_optional_text(el[2]);
    if (!vendor) return unexpected(vendor.error());
    return JdkEntry{*path, *ver, *vendor};
  }
  if (v.type != Type::Object) return unexpected(type_error(v, "struct JdkEntry"));
  bool seen_path = false, seen_ver = false, seen_vendor = false;
  for (const auto& [name, member] : v.members) {
    bool* seen = nullptr;
    if (name == "path")
      seen = &seen_path;
    else if (name == "detected_version")
      seen = &seen_ver;
    else if (name == "vendor")
      seen = &seen_vendor;
    else
      continue;
    if (*seen) return unexpected(json::describe("duplicate field `" + name + "`", member.pos));
    *seen = true;
    if (name == "path") {
      auto t = read_text(member);
      if (!t) return unexpected(t.error());
      e.path = *t;
    } else {
      auto t = read_optional_text(member);
      if (!t) return unexpected(t.error());
      (name == "vendor" ? e.vendor : e.detected_version) = *t;
    }
  }
  if (!seen_path) return unexpected(json::describe("missing field `path`", v.pos));
  return e;
}

Expected<std::unordered_map<std::string, JdkEntry>, std::string> read_versions(const Value& v) {
  if (v.type != Type::Object) return unexpected(type_error(v, "a map"));
  std::unordered_map<std::string, JdkEntry> out;
  for (const auto& [alias, member] : v.members) {
    auto e = read_entry(member);
    if (!e) return unexpected(e.error());
    out[alias] = std::move(*e);  // a later member of the same alias replaces the earlier
  }
  return out;
}

Expected<Config, std::string> read_config(const Value& v) {
  Config c;
  if (v.type == Type::Array) {
    const auto& el = v.elements;
    if (el.size() < 2)
      return unexpected(json::describe(
          "invalid length " + std::to_string(el.size()) + ", expected struct Config with 2 elements", v.pos));
    if (el.size() > 2) return unexpected(json::describe("trailing characters", el[2].pos));
    auto cur = read_optional_text(el[0]);
    if (!cur) return unexpected(cur.error());
    auto versions = read_versions(el[1]);
    if (!versions) return unexpected(versions.error());
    c.current = *cur;
    c.versions = std::move(*versions);
    return c;
  }
  if (v.type != Type::Object) return unexpected(type_error(v, "struct Config"));
  bool seen_current = false, seen_versions = false;
  for (const auto& [name, member] : v.members) {
    if (name == "current") {
      if (seen_current) return unexpected(json::describe("duplicate field `current`", member.pos));
      seen_current = true;
      auto cur = read_optional_text(member);
      if (!cur) return unexpected(cur.error());
      c.current = *cur;
    } else if (name == "versions") {
      if (seen_versions) return unexpected(json::describe("duplicate field `versions`", member.pos));
      seen_versions = true;
      auto versions = read_versions(member);
      if (!versions) return unexpected(versions.error());
      c.versions = std::move(*versions);
    }
  }
  if (!seen_versions) return unexpected(json::describe("missing field `versions`", v.pos));
  return c;
}

nlohmann::ordered_json optional_json(const std::optional<std::string>& s) {
  return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}

// A name for the temporary file of one save, unique enough that two programs
// saving at once never write into the same file.
std::string temp_name(const std::string& path) {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string suffix;
  std::uint64_t r = rng();
  for (int i = 0; i < 12; ++i, r >>= 4) suffix.push_back(hex[r & 0xF]);
  return path + "." + suffix + ".tmp";
}

// A file that does not parse as a configuration is moved aside before it is
// replaced, so the user's bytes stay recoverable.
Result<void> keep_unparsable(platform::Platform& p, const std::string& path) {
  if (!p.metadata(path)) return {};
  auto bytes = p.read_file(path);
  if (!bytes) return {};
  if (text::is_valid_utf8(*bytes) && parse_config(*bytes)) return {};
  if (auto moved = p.rename_file(path, path + ".bak"); !moved)
    return unexpected(CoreError::config("Cannot write config file: " + moved.error().description));
  return {};
}

}  // namespace

Expected<Config, std::string> parse_config(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return unexpected(json::describe("expected value", {1, 1}));
  auto v = json::parse(text);
  if (!v) return unexpected(v.error());
  return read_config(*v);
}

std::string serialize_config(const Config& config) {
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  root["current"] = optional_json(config.current);
  nlohmann::ordered_json versions = nlohmann::ordered_json::object();
  for (const auto& [alias, e] : config.versions) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["path"] = e.path;
    entry["detected_version"] = optional_json(e.detected_version);
    entry["vendor"] = optional_json(e.vendor);
    versions[alias] = std::move(entry);
  }
  root["versions"] = std::move(versions);
  return root.dump(2);
}

Result<std::string> config_dir() {
  auto base = platform::current().roaming_app_data();
  if (!base) return unexpected(CoreError::config("Cannot locate user config directory"));
  return platform::current().join(*base, "tarnix");
}

Result<std::string> config_path() {
  auto dir = config_dir();
  if (!dir) return unexpected(std::move(dir).error());
  return platform::current().join(*dir, kFileName);
}

Result<Config> load_config() {
  auto path = config_path();
  if (!path) return unexpected(std::move(path).error());
  auto& p = platform::current();
  if (!p.metadata(*path)) return Config{};
  auto bytes = p.read_file(*path);
  if (!bytes) return unexpected(CoreError::config("Cannot read config file: " + bytes.error().description));
  if (!text::is_valid_utf8(*bytes))
    return unexpected(CoreError::config("Cannot read config file: stream did not contain valid UTF-8"));
  auto config = parse_config(*bytes);
  if (!config) {
    p.write_stderr("Warning: config file is corrupted (" + config.error() + "), starting fresh.\n");
    return Config{};
  }
  return std::move(*config);
}

Result<void> save_config(const Config& config) {
  auto path = config_path();
  if (!path) return unexpected(std::move(path).error());
  auto& p = platform::current();
  auto dir = config_dir();
  if (auto made = p.create_directories(*dir); !made)
    return unexpected(CoreError::config("Cannot create config dir: " + made.error().description));
  std::string text;
  try {
    text = serialize_config(config);
  } catch (const std::exception& e) {
    return unexpected(CoreError::config(std::string("Cannot serialize config: ") + e.what()));
  }
  if (auto kept = keep_unparsable(p, *path); !kept) return kept;
  // Written beside the file, then moved over it, so no reader ever sees a
  // half-written configuration.
  const std::string tmp = temp_name(*path);
  if (auto w = p.write_file(tmp, text); !w) {
    (void)p.remove_file(tmp);
    return unexpected(CoreError::config("Cannot write config file: " + w.error().description));
  }
  if (auto r = p.rename_file(tmp, *path); !r) {
    (void)p.remove_file(tmp);
    return unexpected(CoreError::config("Cannot write config file: " + r.error().description));
  }
  return {};
}

namespace {

template <typename Change>
Result<Config> change_config(Change change) {
  auto config = load_config();
  if (!config) return unexpected(std::move(config).error());
  if (auto changed = change(*config); !changed) return unexpected(std::move(changed).error());
  if (auto saved = save_config(*config); !saved) return unexpected(std::move(saved).error());
  return std::move(*config);
}

}  // namespace

Result<Config> add_entry(const std::string& alias, JdkEntry entry) {
  return change_config([&](Config& c) -> Result<void> {
    if (c.versions.count(alias)) return unexpected(CoreError::duplicate_alias(alias));
    c.versions.emplace(alias, std::move(entry));
    return {};
  });
}

Result<Config> set_current_alias(const std::string& alias) {
  return change_config([&](Config& c) -> Result<void> {
    if (!c.versions.count(alias)) return unexpected(CoreError::alias_not_found(alias));
    c.current = alias;
    return {};
  });
}

Result<Config> remove_entry(const std::string& alias) {
  return change_config([&](Config& c) -> Result<void> {
    if (!c.versions.erase(alias)) return unexpected(CoreError::alias_not_found(alias));
    if (c.current && *c.current == alias) c.current.reset();
    return {};
  });
}

Result<Config> upsert_entry(const std::string& alias, JdkEntry entry) {
  return change_config([&](Config& c) -> Result<void> {
    c.versions[alias] = std::move(entry);
    return {};
  });
}

}  // namespace tarnix
