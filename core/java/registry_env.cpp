// Reading and writing JAVA_HOME and Path in the user's and the machine's
// environment keys.
#include <string>
#include <string_view>
#include <vector>

#include "core/java/environment.h"
#include "core/platform/platform.h"
#include "core/text.h"

namespace tarnix {
namespace {

using platform::RegKey;
using platform::RegRoot;

// kUserKey is opened under the current user's root and kSystemKey under the local machine's root.
constexpr const char* kUserKey = "Environment";
constexpr const char* kSystemKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Which environment a Path or JAVA_HOME operation works on, with its texts.
struct EnvTarget {
  // Selects the machine's environment key when true, the user's otherwise.
  bool system;
  // Each prefix is put before the platform's error description in the error it raises.
  const char* java_home_prefix;
  const char* path_prefix;
  const char* path_read_prefix;
};

// The public functions below pick one of these two targets and share the rest of the code.
constexpr EnvTarget kUser{false, "Cannot write JAVA_HOME: ", "Cannot write Path: ", "Cannot read Path: "};
constexpr EnvTarget kSystem{true, "Cannot write system JAVA_HOME: ", "Cannot write system Path: ",
                            "Cannot read system Path: "};

// A REG_MULTI_SZ value is accepted as text too; its inner NUL separators stay in the decoded text,
// since decode_text strips only trailing ones.
bool is_string_type(std::uint32_t type) {
  return type == platform::kRegSz || type == platform::kRegExpandSz || type == platform::kRegMultiSz;
}

// Registry strings are UTF-16LE bytes ending in NULs; for example the bytes 61 00 62 00 00 00
// decode to "ab" plus a NUL, which the loop strips to "ab".
std::string decode_text(const std::string& data) {
  std::string out = text::utf16le_bytes_to_utf8(data);
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

// Writes each UTF-16 unit low byte first, plus one terminating NUL unit: "ab" becomes the six
// bytes 61 00 62 00 00 00.
std::string encode_text(std::string_view value) {
  std::u16string wide = text::utf8_to_utf16_lossy(value);
  wide.push_back(u'\0');
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return bytes;
}

// `write` selects write access instead of read access.
Result<std::unique_ptr<RegKey>> open_env(bool system, bool write) {
  return system ? open_system_environment(write) : open_user_environment(write);
}

// One name of Path read as text. `missing` is set only when the value does
// not exist; a value that exists but cannot be read is an error.
struct PathRead {
  bool missing = false;
  std::string text;
};

// Only "not found" counts as missing; any other failure or a non-string type is an error, so an
// unreadable Path is never taken as empty, which would make write_path store new_bin alone.
Result<PathRead> read_path_value(RegKey& key, std::string_view name, const EnvTarget& target) {
  auto raw = key.query_value(name);
  if (!raw) {
    if (raw.error().code == platform::kErrorFileNotFound) return PathRead{true, {}};
    return unexpected(CoreError::registry(target.path_read_prefix + raw.error().description));
  }
  if (!is_string_type(raw->type)) {
    return unexpected(CoreError::registry(std::string(target.path_read_prefix) + "the value " + std::string(name) +
                                          " has type " + std::to_string(raw->type) + ", not a string type"));
  }
  return PathRead{false, decode_text(raw->data)};
}

// The first of "Path" and "PATH" that exists is used; when neither exists the result is empty
// text, not an error.
Result<std::string> read_path(const EnvTarget& target) {
  auto key = open_env(target.system, false);
  if (!key) return unexpected(std::move(key).error());
  for (const char* name : {"Path", "PATH"}) {
    auto read = read_path_value(**key, name, target);
    if (!read) return unexpected(std::move(read).error());
    if (!read->missing) return std::move(read->text);
  }
  return std::string();
}

// JAVA_HOME is always written as REG_SZ, whatever type it had before.
Result<void> write_java_home(const EnvTarget& target, const std::string& value) {
  auto key = open_env(target.system, true);
  if (!key) return unexpected(std::move(key).error());
  auto set = (*key)->set_value("JAVA_HOME", platform::kRegSz, encode_text(value));
  if (!set) return unexpected(CoreError::registry(target.java_home_prefix + set.error().description));
  return {};
}

// new_bin comes first, then each existing entry, trimmed, in its old order, except empty ones and
// those equal without regard to case to new_bin or a configured bin; for example "C:\jdk17\bin;
// C:\Tools ;;" with new "C:\jdk21\bin" and configured ["C:\jdk17\bin"] becomes
// "C:\jdk21\bin;C:\Tools".
Result<void> write_path(const EnvTarget& target, const std::string& new_bin,
                        const std::vector<std::string>& configured_bins) {
  auto current = read_path(target);
  if (!current) return unexpected(std::move(current).error());

  // The bins are lower-cased once here, so keep_path_entry folds only the entry it is given.
  std::vector<std::string> lower_bins;
  lower_bins.reserve(configured_bins.size());
  for (const auto& bin : configured_bins) lower_bins.push_back(text::to_lower(bin));
  const std::string lower_new = text::to_lower(new_bin);

  std::string updated = new_bin;
  for (std::string_view piece : text::split(*current, ';')) {
    std::string_view entry = text::trim(piece);
    if (!keep_path_entry(entry, lower_bins, lower_new)) continue;
    updated.push_back(';');
    updated.append(entry);
  }

  // The read above used a read-only key; writing needs a second key opened with write access.
  auto key = open_env(target.system, true);
  if (!key) return unexpected(std::move(key).error());
  // Keep the value's own string type; anything else becomes REG_EXPAND_SZ so
  // that %VAR% references in the entries still expand.
  std::uint32_t type = platform::kRegExpandSz;
  if (auto raw = (*key)->query_value("Path"); raw && (raw->type == platform::kRegSz || raw->type == platform::kRegExpandSz)) {
    type = raw->type;
  }
  auto set = (*key)->set_value("Path", type, encode_text(updated));
  if (!set) return unexpected(CoreError::registry(target.path_prefix + set.error().description));
  return {};
}

}  // namespace

// Failure to open is reported as a registry error naming the key, with the platform's description.
Result<std::unique_ptr<RegKey>> open_user_environment(bool write) {
  auto key = platform::current().open_key(RegRoot::CurrentUser, kUserKey,
                                          write ? platform::kKeyWrite : platform::kKeyRead);
  if (!key) return unexpected(CoreError::registry("Cannot open HKCU\\Environment: " + key.error().description));
  return std::move(*key);
}

// The hint about administrator rights is given on every failure to open, for reading as well as
// writing.
Result<std::unique_ptr<RegKey>> open_system_environment(bool write) {
  auto key = platform::current().open_key(RegRoot::LocalMachine, kSystemKey,
                                          write ? platform::kKeyWrite : platform::kKeyRead);
  if (!key) {
    return unexpected(CoreError::registry("Cannot open HKLM system environment (run as administrator?): " +
                                          key.error().description));
  }
  return std::move(*key);
}

// None both when the value is missing or unreadable and when its type is not a string type;
// callers cannot tell these apart.
std::optional<std::string> read_registry_text(RegKey& key, std::string_view name) {
  auto raw = key.query_value(name);
  if (!raw || !is_string_type(raw->type)) return std::nullopt;
  return decode_text(raw->data);
}

// None when the key cannot be opened or JAVA_HOME is absent or not text.
std::optional<std::string> read_user_java_home() {
  auto key = open_user_environment(false);
  if (!key) return std::nullopt;
  return read_registry_text(**key, "JAVA_HOME");
}

Result<std::string> read_user_path() { return read_path(kUser); }
Result<std::string> read_system_path() { return read_path(kSystem); }

Result<void> write_user_java_home(const std::string& value) { return write_java_home(kUser, value); }
Result<void> write_system_java_home(const std::string& value) { return write_java_home(kSystem, value); }

Result<void> write_user_path(const std::string& new_bin, const std::vector<std::string>& configured_bins) {
  return write_path(kUser, new_bin, configured_bins);
}

Result<void> write_system_path(const std::string& new_bin, const std::vector<std::string>& configured_bins) {
  return write_path(kSystem, new_bin, configured_bins);
}

// Expects an entry already trimmed and bins already lower-cased; it compares whole strings, so
// "C:\jdk\bin\" is kept when only "C:\jdk\bin" is configured.
bool keep_path_entry(std::string_view trimmed_entry, const std::vector<std::string>& lower_configured_bins,
                     std::string_view lower_new_bin) {
  // Dropping empty entries collapses runs such as ";;" and a trailing ';'.
  if (trimmed_entry.empty()) return false;
  const std::string lower = text::to_lower(trimmed_entry);
  if (lower == lower_new_bin) return false;
  for (const auto& bin : lower_configured_bins) {
    if (lower == bin) return false;
  }
  return true;
}

}  // namespace tarnix
