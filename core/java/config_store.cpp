#include "core/java/config_store.h"

#include <chrono>
#include <random>

#include <nlohmann/json.hpp>

#include "core/java/json_reasons.h"
#include "core/json_reader.h"
#include "core/platform/platform.h"
#include "core/text.h"

namespace tarnix {
namespace {

using json::Value;
using Type = json::Value::Type;

constexpr const char* kFileName = "config.json";

std::string type_error(const Value& v, std::string_view expected) {
  return json::describe(json::invalid_type(json::describe_kind(v), expected), v.pos);
}

// The readers below take the parsed tree's texts over instead of copying them.
Expected<std::optional<std::string>, std::string> read_optional_text(Value& v) {
  if (v.type == Type::Null) return std::optional<std::string>();
  if (v.type == Type::String) return std::optional<std::string>(std::move(v.text));
  return unexpected(type_error(v, "a string"));
}

Expected<std::string, std::string> read_text(Value& v) {
  if (v.type == Type::String) return std::move(v.text);
  return unexpected(type_error(v, "a string"));
}

// The tuple form of a struct: an array of exactly `n` elements. Empty when
// `v` has that length, else the error.
std::string tuple_length_error(const Value& v, std::size_t n, std::string_view expected) {
  const auto& el = v.elements;
  if (el.size() < n) return json::describe(json::invalid_length(el.size(), expected), v.pos);
  if (el.size() > n) return json::describe("trailing characters", el[n].pos);
  return {};
}

Expected<JdkEntry, std::string> read_entry(Value& v) {
  JdkEntry e;
  if (v.type == Type::Array) {
    if (auto err = tuple_length_error(v, 3, "struct JdkEntry with 3 elements"); !err.empty()) return unexpected(err);
    auto& el = v.elements;
    auto path = read_text(el[0]);
    if (!path) return unexpected(path.error());
    auto ver = read_optional_text(el[1]);
    if (!ver) return unexpected(ver.error());
    auto vendor = read_optional_text(el[2]);
    if (!vendor) return unexpected(vendor.error());
    return JdkEntry{std::move(*path), std::move(*ver), std::move(*vendor)};
  }
  if (v.type != Type::Object) return unexpected(type_error(v, "struct JdkEntry"));
  bool seen_path = false, seen_ver = false, seen_vendor = false;
  for (auto& [name, member] : v.members) {
    bool* seen = nullptr;
    if (name == "path")
      seen = &seen_path;
    else if (name == "detected_version")
      seen = &seen_ver;
    else if (name == "vendor")
      seen = &seen_vendor;
    else
      continue;
    if (*seen) return unexpected(json::describe(json::duplicate_field(name), member.pos));
    *seen = true;
    if (name == "path") {
      auto t = read_text(member);
      if (!t) return unexpected(t.error());
      e.path = std::move(*t);
    } else {
      auto t = read_optional_text(member);
      if (!t) return unexpected(t.error());
      (name == "vendor" ? e.vendor : e.detected_version) = std::move(*t);
    }
  }
  if (!seen_path) return unexpected(json::describe(json::missing_field("path"), v.pos));
  return e;
}

Expected<std::unordered_map<std::string, JdkEntry>, std::string> read_versions(Value& v) {
  if (v.type != Type::Object) return unexpected(type_error(v, "a map"));
  std::unordered_map<std::string, JdkEntry> out;
  out.reserve(v.members.size());
  for (auto& [alias, member] : v.members) {
    auto e = read_entry(member);
    if (!e) return unexpected(e.error());
    out.insert_or_assign(std::move(alias), std::move(*e));  // a later member of the same alias replaces the earlier
  }
  return out;
}

Expected<Config, std::string> read_config(Value& v) {
  Config c;
  if (v.type == Type::Array) {
    if (auto err = tuple_length_error(v, 2, "struct Config with 2 elements"); !err.empty()) return unexpected(err);
    auto& el = v.elements;
    auto cur = read_optional_text(el[0]);
    if (!cur) return unexpected(cur.error());
    auto versions = read_versions(el[1]);
    if (!versions) return unexpected(versions.error());
    c.current = std::move(*cur);
    c.versions = std::move(*versions);
    return c;
  }
  if (v.type != Type::Object) return unexpected(type_error(v, "struct Config"));
  bool seen_current = false, seen_versions = false;
  for (auto& [name, member] : v.members) {
    if (name == "current") {
      if (seen_current) return unexpected(json::describe(json::duplicate_field(name), member.pos));
      seen_current = true;
      auto cur = read_optional_text(member);
      if (!cur) return unexpected(cur.error());
      c.current = std::move(*cur);
    } else if (name == "versions") {
      if (seen_versions) return unexpected(json::describe(json::duplicate_field(name), member.pos));
      seen_versions = true;
      auto versions = read_versions(member);
      if (!versions) return unexpected(versions.error());
      c.versions = std::move(*versions);
    }
  }
  if (!seen_versions) return unexpected(json::describe(json::missing_field("versions"), v.pos));
  return c;
}

// --- The written form ---

// Appends `s` as a JSON string; a text that is not UTF-8 is refused as the
// JSON library refuses it.
void append_string(std::string& out, std::string_view s) {
  if (!text::is_valid_utf8(s)) {
    // Not text: the JSON library refuses it and describes why.
    (void)nlohmann::json(std::string(s)).dump();
  }
  text::append_json_string(out, s);
}

void append_optional(std::string& out, const std::optional<std::string>& s) {
  if (s)
    append_string(out, *s);
  else
    out += "null";
}

// --- Keeping the user's bytes ---

std::string backup_name(const std::string& path, unsigned n) {
  return n == 0 ? path + ".bak" : path + "." + std::to_string(n) + ".bak";
}

// The first of config.json.bak, config.json.1.bak, ... that does not exist.
std::string first_free_backup(platform::Platform& p, const std::string& path) {
  unsigned n = 0;
  while (p.metadata(backup_name(path, n))) ++n;
  return backup_name(path, n);
}

// What a load learnt about the file that the save after it needs: when the
// file could not be parsed, the name it is moved to before it is replaced.
struct Loaded {
  Config config;
  std::optional<std::string> backup;
};

Result<Loaded> load(platform::Platform& p, const std::string& path) {
  if (!p.metadata(path)) return Loaded{};
  auto bytes = p.read_file(path);
  if (!bytes) return unexpected(CoreError::config("Cannot read config file: " + bytes.error().description));
  if (!text::is_valid_utf8(*bytes))
    return unexpected(CoreError::config("Cannot read config file: stream did not contain valid UTF-8"));
  auto config = parse_config(*bytes);
  if (!config) {
    Loaded loaded{Config{}, first_free_backup(p, path)};
    p.write_stderr("Warning: config file is corrupted (" + config.error() +
                   "), starting fresh. The next save keeps it as \"" + *loaded.backup + "\".\n");
    return loaded;
  }
  return Loaded{std::move(*config), std::nullopt};
}

// For a save that no load of this program came before: whether the file it
// replaces is one that does not parse, and where it goes then.
std::optional<std::string> backup_for_unparsable(platform::Platform& p, const std::string& path) {
  if (!p.metadata(path)) return std::nullopt;
  auto bytes = p.read_file(path);
  if (!bytes) return std::nullopt;
  if (text::is_valid_utf8(*bytes) && parse_config(*bytes)) return std::nullopt;
  return first_free_backup(p, path);
}

// --- Temporary files ---

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempHexDigits = 12;
// A temporary file older than this belongs to a save that was killed: no save
// takes minutes, so nobody is still writing it.
constexpr auto kLeftoverAge = std::chrono::minutes(5);

// A name for the temporary file of one save, unique enough that two programs
// saving at once never write into the same file: config.json.<hex>.tmp.
std::string temp_name(const std::string& path) {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string suffix;
  std::uint64_t r = rng();
  for (std::size_t i = 0; i < kTempHexDigits; ++i, r >>= 4) suffix.push_back(hex[r & 0xF]);
  return path + "." + suffix + std::string(kTempSuffix);
}

bool is_temp_name(std::string_view file_name) {
  const std::string prefix = std::string(kFileName) + ".";
  if (file_name.size() != prefix.size() + kTempHexDigits + kTempSuffix.size()) return false;
  if (!text::starts_with(file_name, prefix) || file_name.substr(file_name.size() - kTempSuffix.size()) != kTempSuffix)
    return false;
  for (char c : file_name.substr(prefix.size(), kTempHexDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the temporary files that killed saves left in the folder. Failing
// to remove one is no failure of the save.
void remove_leftovers(platform::Platform& p, const std::string& dir) {
  auto entries = p.list_directory(dir);
  if (!entries) return;
  const auto now = p.now();
  for (const auto& entry : *entries) {
    const std::string& file = entry.path;
    const std::size_t slash = file.find_last_of("\\/");
    const std::string_view name = std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1);
    if (!is_temp_name(name)) continue;
    auto info = p.metadata(file);
    if (!info || info->is_directory || now - info->modified < kLeftoverAge) continue;
    (void)p.remove_file(file);
  }
}

Result<void> save(platform::Platform& p, const std::string& path, const Config& config,
                  std::optional<std::string> backup) {
  auto dir = config_dir();
  if (!dir) return unexpected(std::move(dir).error());
  if (auto made = p.create_directories(*dir); !made)
    return unexpected(CoreError::config("Cannot create config dir: " + made.error().description));
  std::string text;
  try {
    text = serialize_config(config);
  } catch (const std::exception& e) {
    return unexpected(CoreError::config(std::string("Cannot serialize config: ") + e.what()));
  }
  // A file that did not parse is moved aside before it is replaced, so the
  // user's bytes stay recoverable; no earlier backup is ever replaced.
  if (backup && p.metadata(path)) {
    if (p.metadata(*backup)) backup = first_free_backup(p, path);
    if (auto moved = p.rename_file(path, *backup); !moved)
      return unexpected(CoreError::config("Cannot write config file: " + moved.error().description));
  }
  // Written beside the file, then moved over it, so no reader ever sees a
  // half-written configuration.
  const std::string tmp = temp_name(path);
  if (auto w = p.write_file(tmp, text); !w) {
    (void)p.remove_file(tmp);
    return unexpected(CoreError::config("Cannot write config file: " + w.error().description));
  }
  if (auto r = p.rename_file(tmp, path); !r) {
    (void)p.remove_file(tmp);
    return unexpected(CoreError::config("Cannot write config file: " + r.error().description));
  }
  remove_leftovers(p, *dir);
  return {};
}

}  // namespace

Expected<Config, std::string> parse_config(std::string_view text) {
  // Editors on Windows may start UTF-8 files with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto v = json::parse(text);
  if (!v) return unexpected(v.error());
  return read_config(*v);
}

std::string serialize_config(const Config& config) {
  std::string out;
  auto size = [](const std::optional<std::string>& s) { return s ? s->size() : 0; };
  std::size_t estimate = 64;
  for (const auto& [alias, e] : config.versions)
    estimate += 96 + alias.size() + e.path.size() + size(e.detected_version) + size(e.vendor);
  out.reserve(estimate);
  out += "{\n  \"current\": ";
  append_optional(out, config.current);
  out += ",\n  \"versions\": {";
  bool first = true;
  for (const auto& [alias, e] : config.versions) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    append_string(out, alias);
    out += ": {\n      \"path\": ";
    append_string(out, e.path);
    out += ",\n      \"detected_version\": ";
    append_optional(out, e.detected_version);
    out += ",\n      \"vendor\": ";
    append_optional(out, e.vendor);
    out += "\n    }";
  }
  out += first ? "}\n}" : "\n  }\n}";
  return out;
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
  auto loaded = load(platform::current(), *path);
  if (!loaded) return unexpected(std::move(loaded).error());
  return std::move(loaded->config);
}

Result<JdkEntry> stored_entry(const Config& config, const std::string& alias) {
  auto it = config.versions.find(alias);
  if (it == config.versions.end()) return unexpected(CoreError::alias_not_found(alias));
  return it->second;
}

Result<JdkEntry> load_entry(const std::string& alias) {
  auto config = load_config();
  if (!config) return unexpected(std::move(config).error());
  return stored_entry(*config, alias);
}

Result<void> save_config(const Config& config) {
  auto path = config_path();
  if (!path) return unexpected(std::move(path).error());
  auto& p = platform::current();
  return save(p, *path, config, backup_for_unparsable(p, *path));
}

Result<Config> change_config(const std::function<Result<void>(Config&)>& change) {
  auto path = config_path();
  if (!path) return unexpected(std::move(path).error());
  auto& p = platform::current();
  auto loaded = load(p, *path);
  if (!loaded) return unexpected(std::move(loaded).error());
  if (auto changed = change(loaded->config); !changed) return unexpected(std::move(changed).error());
  if (auto saved = save(p, *path, loaded->config, std::move(loaded->backup)); !saved)
    return unexpected(std::move(saved).error());
  return std::move(loaded->config);
}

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
