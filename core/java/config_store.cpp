#include "core/java/config_store.h"

#include <chrono>
#include <random>

#include "core/json_reader.h"
#include "core/json_reasons.h"
#include "core/json_writer.h"
#include "core/platform/platform.h"
#include "core/text/hex.h"
#include "core/text/split.h"
#include "core/text/utf.h"

namespace tarnix {
namespace {

using json::Status;
using json::Value;
using Type = json::Value::Type;

constexpr const char* kFileName = "config.json";

// The file is read in one pass that builds the records as it goes and stops
// at the first problem it meets, in the order of the text.

// The error for a value of the wrong type that starts here: a null, boolean,
// number or string is read first, to be named with what it holds.
Status type_error(json::Reader& r, Type type, std::string_view expected) {
  Value found;
  found.type = type;
  found.pos = r.pos();
  if (type != Type::Array && type != Type::Object) {
    if (auto s = r.scalar(found); !s) return s;
  }
  return unexpected(json::describe(json::invalid_type(json::describe_kind(found), expected), found.pos));
}

Status read_text(json::Reader& r, std::string& out) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  if (type != Type::String) return type_error(r, type, "a string");
  return r.string(out);
}

Status read_optional_text(json::Reader& r, std::optional<std::string>& out) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  if (type == Type::Null) {
    Value null;
    out.reset();
    return r.scalar(null);
  }
  if (type != Type::String) return type_error(r, type, "a string");
  out.emplace();
  return r.string(*out);
}

// The tuple form of a struct is an array of exactly `n` elements that starts
// at `start`. Fewer elements are an invalid length judged there; more are
// trailing characters. First: past the '[' of one that is not empty.
Status tuple_begin(json::Reader& r, int depth, json::Position start, std::string_view expected) {
  bool done = false;
  if (auto s = r.begin_array(depth, done); !s) return s;
  if (done) return unexpected(json::describe(json::invalid_length(0, expected), start));
  return {};
}

// After element `i` (counted from 1): past the ',' before the next one, or
// past the ']' after the last.
Status tuple_next(json::Reader& r, std::size_t i, std::size_t n, json::Position start, std::string_view expected) {
  bool done = false;
  if (auto s = r.next_element(done); !s) return s;
  if (i < n && done) return unexpected(json::describe(json::invalid_length(i, expected), start));
  if (i == n && !done) return r.fail("trailing characters");
  return {};
}

Status read_entry(json::Reader& r, int depth, JdkEntry& e) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  const json::Position start = r.pos();
  bool done = false;
  if (type == Type::Array) {
    constexpr std::string_view kExpected = "struct JdkEntry with 3 elements";
    if (auto s = tuple_begin(r, depth, start, kExpected); !s) return s;
    if (auto s = read_text(r, e.path); !s) return s;
    if (auto s = tuple_next(r, 1, 3, start, kExpected); !s) return s;
    if (auto s = read_optional_text(r, e.detected_version); !s) return s;
    if (auto s = tuple_next(r, 2, 3, start, kExpected); !s) return s;
    if (auto s = read_optional_text(r, e.vendor); !s) return s;
    return tuple_next(r, 3, 3, start, kExpected);
  }
  if (type != Type::Object) return type_error(r, type, "struct JdkEntry");
  if (auto s = r.begin_object(depth, done); !s) return s;
  bool seen_path = false, seen_ver = false, seen_vendor = false;
  std::string name;
  while (!done) {
    name.clear();
    if (auto s = r.member_name(name); !s) return s;
    bool* seen = nullptr;
    if (name == "path")
      seen = &seen_path;
    else if (name == "detected_version")
      seen = &seen_ver;
    else if (name == "vendor")
      seen = &seen_vendor;
    if (!seen) {
      if (auto s = r.skip_value(depth + 1); !s) return s;
    } else {
      if (*seen) return unexpected(json::describe(json::duplicate_field(name), r.pos()));
      *seen = true;
      Status read = seen == &seen_path  ? read_text(r, e.path)
                    : seen == &seen_ver ? read_optional_text(r, e.detected_version)
                                        : read_optional_text(r, e.vendor);
      if (!read) return read;
    }
    if (auto s = r.next_member(done); !s) return s;
  }
  if (!seen_path) return unexpected(json::describe(json::missing_field("path"), start));
  return {};
}

Status read_versions(json::Reader& r, int depth, std::unordered_map<std::string, JdkEntry>& out) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  if (type != Type::Object) return type_error(r, type, "a map");
  bool done = false;
  if (auto s = r.begin_object(depth, done); !s) return s;
  while (!done) {
    std::string alias;
    if (auto s = r.member_name(alias); !s) return s;
    JdkEntry e;
    if (auto s = read_entry(r, depth + 1, e); !s) return s;
    out.insert_or_assign(std::move(alias), std::move(e));  // a later member of the same alias replaces the earlier
    if (auto s = r.next_member(done); !s) return s;
  }
  return {};
}

Status read_config(json::Reader& r, Config& c) {
  Type type = Type::Null;
  if (auto s = r.value_type(type); !s) return s;
  const json::Position start = r.pos();
  bool done = false;
  if (type == Type::Array) {
    constexpr std::string_view kExpected = "struct Config with 2 elements";
    if (auto s = tuple_begin(r, 0, start, kExpected); !s) return s;
    if (auto s = read_optional_text(r, c.current); !s) return s;
    if (auto s = tuple_next(r, 1, 2, start, kExpected); !s) return s;
    if (auto s = read_versions(r, 1, c.versions); !s) return s;
    return tuple_next(r, 2, 2, start, kExpected);
  }
  if (type != Type::Object) return type_error(r, type, "struct Config");
  if (auto s = r.begin_object(0, done); !s) return s;
  bool seen_current = false, seen_versions = false;
  std::string name;
  while (!done) {
    name.clear();
    if (auto s = r.member_name(name); !s) return s;
    const bool current = name == "current";
    if (current || name == "versions") {
      bool& seen = current ? seen_current : seen_versions;
      if (seen) return unexpected(json::describe(json::duplicate_field(name), r.pos()));
      seen = true;
      Status read = current ? read_optional_text(r, c.current) : read_versions(r, 1, c.versions);
      if (!read) return read;
    } else if (auto s = r.skip_value(1); !s) {
      return s;
    }
    if (auto s = r.next_member(done); !s) return s;
  }
  if (!seen_versions) return unexpected(json::describe(json::missing_field("versions"), start));
  return {};
}

// --- The written form ---

// Appends `s` as a JSON string; a text that is not UTF-8 is refused.
Status append_string(std::string& out, std::string_view s) {
  if (const std::size_t at = text::first_invalid_utf8(s); at != std::string_view::npos) {
    const auto byte = static_cast<unsigned char>(s[at]);
    return unexpected("invalid UTF-8 byte at index " + std::to_string(at) + ": 0x" + text::hex_digit(byte >> 4) +
                      text::hex_digit(byte));
  }
  json::append_string(out, s);
  return {};
}

Status append_optional(std::string& out, const std::optional<std::string>& s) {
  if (s) return append_string(out, *s);
  out += "null";
  return {};
}

// --- Keeping the user's bytes ---

std::string backup_name(const std::string& path, unsigned n) {
  return n == 0 ? path + ".bak" : path + "." + std::to_string(n) + ".bak";
}

// Whether a file query says the file is not there; an error when the query
// failed in another way, which tells nothing of whether it is there.
platform::OsResult<bool> is_absent(platform::Platform& p, const std::string& path) {
  auto info = p.metadata(path);
  if (info) return false;
  if (p.is_not_found(info.error())) return true;
  return unexpected(info.error());
}

// The first of config.json.bak, config.json.1.bak, ... that does not exist.
platform::OsResult<std::string> first_free_backup(platform::Platform& p, const std::string& path) {
  for (unsigned n = 0;; ++n) {
    auto absent = is_absent(p, backup_name(path, n));
    if (!absent) return pass_error(absent);
    if (*absent) return backup_name(path, n);
  }
}

CoreError read_error(const platform::OsError& e) {
  return CoreError::config("Cannot read config file: " + e.description);
}

// What a load learnt about the file that the save after it needs: when the
// file could not be parsed, the reader's description of the problem, and the
// file's bytes with the name they are kept under before it is replaced.
struct Backup {
  std::string name;
  std::string bytes;
};

struct Loaded {
  Config config;
  std::optional<std::string> problem;
  std::optional<Backup> backup;
};

Result<Loaded> load(platform::Platform& p, const std::string& path) {
  // Only a file that is not there is the empty configuration: a query that
  // failed otherwise says nothing of what the file holds, and a save after
  // it would replace the user's list.
  auto absent = is_absent(p, path);
  if (!absent) return unexpected(read_error(absent.error()));
  if (*absent) return Loaded{};
  auto bytes = p.read_file(path);
  if (!bytes) return unexpected(read_error(bytes.error()));
  if (!text::is_valid_utf8(*bytes))
    return unexpected(CoreError::config("Cannot read config file: stream did not contain valid UTF-8"));
  auto config = parse_config(*bytes);
  if (!config) {
    auto name = first_free_backup(p, path);
    if (!name) return unexpected(read_error(name.error()));
    Loaded loaded{Config{}, config.error(), Backup{std::move(*name), std::move(*bytes)}};
    p.write_stderr("Warning: config file is corrupted (" + config.error() +
                   "), starting fresh. The next save keeps it as \"" + loaded.backup->name + "\".\n");
    return loaded;
  }
  return Loaded{std::move(*config), std::nullopt, std::nullopt};
}

// For a save that no load of this program came before: whether the file it
// replaces is one that does not parse, and what is kept of it then.
std::optional<Backup> backup_for_unparsable(platform::Platform& p, const std::string& path) {
  if (!p.metadata(path)) return std::nullopt;
  auto bytes = p.read_file(path);
  if (!bytes) return std::nullopt;
  if (text::is_valid_utf8(*bytes) && parse_config(*bytes)) return std::nullopt;
  auto name = first_free_backup(p, path);
  if (!name) return std::nullopt;
  return Backup{std::move(*name), std::move(*bytes)};
}

// --- Temporary files ---

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempHexDigits = 12;

// A path cut into its folder and its name, at the last separator.
std::pair<std::string_view, std::string_view> split_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// A name for the temporary file of one save, beside the file it replaces and
// unique enough that two programs saving at once never write into the same
// file: config.json.<hex>.tmp.
std::string temp_name(const std::string& path) {
  static std::mt19937_64 rng{std::random_device{}()};
  std::string suffix;
  std::uint64_t r = rng();
  for (std::size_t i = 0; i < kTempHexDigits; ++i, r >>= 4) suffix.push_back(text::hex_digit(static_cast<unsigned>(r)));
  return path + "." + suffix + std::string(kTempSuffix);
}

// Whether `name` is a temporary file that a save of the file `file_name` makes.
bool is_temp_name(std::string_view name, std::string_view file_name) {
  if (name.size() != file_name.size() + 1 + kTempHexDigits + kTempSuffix.size()) return false;
  if (!text::starts_with(name, file_name) || name[file_name.size()] != '.' ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return false;
  for (char c : name.substr(file_name.size() + 1, kTempHexDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// --- Moving files that other programs may hold open ---

// On Windows a move onto a file that another program has open fails until
// that program closes it, which takes moments (two programs saving at once);
// the move is tried again, with waits that double, a bounded number of times.
constexpr int kMoveTries = 20;
constexpr auto kFirstMoveWait = std::chrono::milliseconds(2);
constexpr auto kLongestMoveWait = std::chrono::milliseconds(100);

platform::OsResult<void> move_patiently(platform::Platform& p, const std::string& from, const std::string& to) {
  auto wait = kFirstMoveWait;
  for (int attempt = 1;; ++attempt) {
    auto moved = p.rename_file(from, to);
    if (moved || attempt == kMoveTries || !p.is_sharing_conflict(moved.error())) return moved;
    p.sleep_for(wait);
    wait = std::min(2 * wait, kLongestMoveWait);
  }
}

// --- Saving ---

CoreError write_error(const platform::OsError& e) {
  return CoreError::config("Cannot write config file: " + e.description);
}

// Writes the new text into what config.json is: through links to the file
// they lead to, with that file's permissions, and never into a read-only
// one. Every step before the last leaves config.json as it was, and a kill
// at any step leaves it whole, old or new: the new text is written and
// flushed beside the file first, the bytes of a file that did not parse are
// then kept under the backup name (a copy: the file itself stays in place),
// and last the new file is moved over the old one.
Result<void> save(platform::Platform& p, const std::string& path, const Config& config, std::optional<Backup> backup) {
  auto dir = config_dir();
  if (!dir) return pass_error(dir);
  if (auto made = p.create_directories(*dir); !made)
    return unexpected(CoreError::config("Cannot create config dir: " + made.error().description));
  auto serialized = serialize_config(config);
  if (!serialized) return unexpected(CoreError::config("Cannot serialize config: " + serialized.error()));
  const std::string& text = *serialized;
  auto target = p.replace_target(path);
  if (!target) return unexpected(write_error(target.error()));
  const std::string tmp = temp_name(target->path);
  if (auto w = p.write_file(tmp, text, target->permissions); !w) {
    (void)p.remove_file(tmp);
    return unexpected(write_error(w.error()));
  }
  // A file that did not parse is kept, so the user's bytes stay
  // recoverable; no earlier backup is ever replaced.
  std::optional<std::string> kept;
  const bool replaces_a_file = target->permissions.has_value();
  if (backup && replaces_a_file) {
    // The name may have been taken since the load; a query that fails
    // otherwise could hide a backup that must not be replaced.
    auto free = is_absent(p, backup->name);
    if (free && !*free) {
      auto next = first_free_backup(p, path);
      if (next)
        backup->name = std::move(*next);
      else
        free = pass_error(next);
    }
    if (!free) {
      (void)p.remove_file(tmp);
      return unexpected(write_error(free.error()));
    }
    if (auto w = p.write_file(backup->name, backup->bytes, target->permissions); !w) {
      (void)p.remove_file(backup->name);
      (void)p.remove_file(tmp);
      return unexpected(write_error(w.error()));
    }
    kept = backup->name;
  }
  if (auto moved = move_patiently(p, tmp, target->path); !moved) {
    (void)p.remove_file(tmp);
    if (kept) (void)p.remove_file(*kept);  // the file it copies is still in place
    return unexpected(write_error(moved.error()));
  }
  const auto parts = split_name(target->path);
  const std::string_view file_name = parts.second;
  platform::remove_leftovers(p, parts.first, [&](std::string_view name) { return is_temp_name(name, file_name); });
  return {};
}

}  // namespace

Expected<Config, std::string> parse_config(std::string_view text) {
  // Editors on Windows may start UTF-8 files with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  json::Reader r(text);
  Config config;
  if (auto s = read_config(r, config); !s) return pass_error(s);
  if (auto s = r.end(); !s) return pass_error(s);
  return config;
}

Expected<std::string, std::string> serialize_config(const Config& config) {
  std::string out;
  auto size = [](const std::optional<std::string>& s) { return s ? s->size() : 0; };
  std::size_t estimate = 64;
  for (const auto& [alias, e] : config.versions)
    estimate += 96 + alias.size() + e.path.size() + size(e.detected_version) + size(e.vendor);
  out.reserve(estimate);
  out += "{\n  \"current\": ";
  if (auto s = append_optional(out, config.current); !s) return pass_error(s);
  out += ",\n  \"versions\": {";
  bool first = true;
  for (const auto& [alias, e] : config.versions) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    if (auto s = append_string(out, alias); !s) return pass_error(s);
    out += ": {\n      \"path\": ";
    if (auto s = append_string(out, e.path); !s) return pass_error(s);
    out += ",\n      \"detected_version\": ";
    if (auto s = append_optional(out, e.detected_version); !s) return pass_error(s);
    out += ",\n      \"vendor\": ";
    if (auto s = append_optional(out, e.vendor); !s) return pass_error(s);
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
  if (!dir) return pass_error(dir);
  return platform::current().join(*dir, kFileName);
}

Result<Config> load_config() {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto loaded = load(platform::current(), *path);
  if (!loaded) return pass_error(loaded);
  return std::move(loaded->config);
}

Result<LoadedConfig> load_config_noting_problems() {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto loaded = load(platform::current(), *path);
  if (!loaded) return pass_error(loaded);
  std::optional<std::string> backup;
  if (loaded->backup) backup = std::move(loaded->backup->name);
  return LoadedConfig{std::move(loaded->config), std::move(loaded->problem), std::move(backup)};
}

Result<JdkEntry> stored_entry(const Config& config, const std::string& alias) {
  auto it = config.versions.find(alias);
  if (it == config.versions.end()) return unexpected(CoreError::alias_not_found(alias));
  return it->second;
}

Result<JdkEntry> load_entry(const std::string& alias) {
  auto config = load_config();
  if (!config) return pass_error(config);
  return stored_entry(*config, alias);
}

Result<void> save_config(const Config& config) {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto& p = platform::current();
  return save(p, *path, config, backup_for_unparsable(p, *path));
}

Result<Config> change_config(const std::function<Result<void>(Config&)>& change) {
  auto path = config_path();
  if (!path) return pass_error(path);
  auto& p = platform::current();
  auto loaded = load(p, *path);
  if (!loaded) return pass_error(loaded);
  if (auto changed = change(loaded->config); !changed) return pass_error(changed);
  if (auto saved = save(p, *path, loaded->config, std::move(loaded->backup)); !saved) return pass_error(saved);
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
