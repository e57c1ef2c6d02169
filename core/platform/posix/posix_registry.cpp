// The Linux stand-in for the registry: one JSON file of keys and values.
//
// File layout: {"keys": {"HKCU\\Environment": {"Path": {"type": 2, "text": "C:\\bin"}}}}
// A string value whose bytes are exactly UTF-16LE text and one final NUL is
// stored as "text"; any other value as "data", the hexadecimal form of its
// bytes. Key and value names keep the letter case they were created with and
// are looked up without regard to case.
//
// Every operation reads the file. Every change replaces it whole, as
// core/platform/file_replacement.h replaces a file, so that a crash leaves
// either the old or the new content.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform/file_replacement.h"
#include "core/platform/posix/posix_platform.h"
#include "core/text/case.h"
#include "core/text/hex.h"
#include "core/text/utf.h"

namespace tarnix::platform {
namespace {

using nlohmann::json;

// Keys that every Windows installation has, so they exist before anything
// was written to them.
const char* const kBuiltinKeys[] = {
    "HKCU\\Environment",
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
};

constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;

std::string registry_file() {
  if (const char* f = std::getenv("TARNIX_REGISTRY_FILE"); f && *f) return f;
  if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s) return std::string(s) + "/tarnix/registry.json";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state/tarnix/registry.json";
  return {};
}

std::string to_hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(text::hex_digit(b >> 4));
    out.push_back(text::hex_digit(b));
  }
  return out;
}

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = text::hex_value(hex[i]), lo = text::hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>((hi << 4) | lo));
  }
  return out;
}

// The registry's own errors carry Windows codes and Windows wording, as the
// real registry reports them.
OsError win_error(std::uint32_t code) {
  const char* message = "The parameter is incorrect.";
  switch (code) {
    case kErrorFileNotFound: message = "The system cannot find the file specified."; break;
    case kErrorPathNotFound: message = "The system cannot find the path specified."; break;
    case kErrorAccessDenied: message = "Access is denied."; break;
    case kErrorInvalidData: message = "The data is invalid."; break;
  }
  return {code, os_error_description(message, code)};
}

json encode_value(std::uint32_t type, std::string_view data) {
  if ((type == kRegSz || type == kRegExpandSz) && data.size() >= 2 && data.size() % 2 == 0 &&
      data[data.size() - 1] == '\0' && data[data.size() - 2] == '\0') {
    // Exactly text and one final NUL: the units before that NUL, even NULs
    // among them, must be valid UTF-16 to come back from the text unchanged.
    std::u16string units = reg_string_units(data);
    units.resize(data.size() / 2 - 1, u'\0');
    if (text::is_valid_utf16(units)) return {{"type", type}, {"text", text::utf16_to_utf8(units)}};
  }
  return {{"type", type}, {"data", to_hex(data)}};
}

std::optional<RegValue> decode_value(const json& v) {
  if (!v.is_object() || !v.contains("type") || !v["type"].is_number_unsigned()) return std::nullopt;
  RegValue out;
  out.type = v["type"].get<std::uint32_t>();
  if (v.contains("text") && v["text"].is_string()) {
    // String data for a stored text: its UTF-16LE units and one final NUL.
    auto units = text::utf8_to_utf16(v["text"].get_ref<const std::string&>());
    if (!units) return std::nullopt;
    out.data = reg_string_data(*units);
    return out;
  }
  if (!v.contains("data") || !v["data"].is_string()) return std::nullopt;
  auto data = from_hex(v["data"].get_ref<const std::string&>());
  if (!data) return std::nullopt;
  out.data = std::move(*data);
  return out;
}

// The file's content; an empty document when there is no file.
OsResult<json> load_document(PosixPlatform& p) {
  const std::string path = registry_file();
  if (path.empty()) return unexpected(win_error(kErrorPathNotFound));
  auto bytes = p.read_file(path);
  if (!bytes) {
    if (bytes.error().code == ENOENT) return json::object();
    return pass_error(bytes);
  }
  // Strict JSON, UTF-8 checked; a byte-order mark is skipped.
  json doc = json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return unexpected(win_error(kErrorInvalidData));
  if (doc.contains("keys") && !doc["keys"].is_object()) return unexpected(win_error(kErrorInvalidData));
  return doc;
}

// Replaces the file's content with `doc`.
OsResult<void> save_document(PosixPlatform& p, const json& doc) {
  const std::string path = registry_file();
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  if (auto made = p.create_directories(folder); !made) return made;
  return replace_file(p, path, doc.dump(2, ' ', false, json::error_handler_t::replace));
}

// The member of `object` whose name equals `name` without regard to case.
json::iterator find_ci(json& object, std::string_view name) {
  const std::string lower = text::to_lower(name);
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (text::to_lower(it.key()) == lower) return it;
  }
  return object.end();
}

// The stored keys object of the document, or null when it has none.
json* keys_of(json& doc) {
  auto it = doc.find("keys");
  return it != doc.end() && it->is_object() ? &*it : nullptr;
}

class PosixRegKey final : public RegKey {
 public:
  PosixRegKey(PosixPlatform& platform, std::string id, bool writable)
      : platform_(platform), id_(std::move(id)), writable_(writable) {}

  OsResult<RegValue> query_value(std::string_view name) override {
    auto doc = load_document(platform_);
    if (!doc) return pass_error(doc);
    json* values = values_of(*doc);
    if (!values) return unexpected(win_error(kErrorFileNotFound));
    auto value = find_ci(*values, name);
    if (value == values->end()) return unexpected(win_error(kErrorFileNotFound));
    auto decoded = decode_value(*value);
    if (!decoded) return unexpected(win_error(kErrorInvalidData));
    return std::move(*decoded);
  }

  OsResult<void> set_value(std::string_view name, std::uint32_t type, std::string_view data) override {
    if (!writable_) return unexpected(win_error(kErrorAccessDenied));
    auto doc = load_document(platform_);
    if (!doc) return pass_error(doc);
    json& keys = (*doc)["keys"];
    if (keys.is_null()) keys = json::object();
    auto key = find_ci(keys, id_);
    if (key == keys.end()) key = keys.emplace(id_, json::object()).first;
    if (!key->is_object()) return unexpected(win_error(kErrorInvalidData));
    if (auto value = find_ci(*key, name); value != key->end()) {
      *value = encode_value(type, data);
    } else {
      (*key)[std::string(name)] = encode_value(type, data);
    }
    return save_document(platform_, *doc);
  }

  OsResult<void> delete_value(std::string_view name) override {
    if (!writable_) return unexpected(win_error(kErrorAccessDenied));
    auto doc = load_document(platform_);
    if (!doc) return pass_error(doc);
    json* values = values_of(*doc);
    if (!values) return {};
    auto value = find_ci(*values, name);
    if (value == values->end()) return {};
    values->erase(value);
    return save_document(platform_, *doc);
  }

  OsResult<std::vector<std::string>> subkeys() override {
    auto doc = load_document(platform_);
    if (!doc) return pass_error(doc);
    std::vector<std::string> ids(std::begin(kBuiltinKeys), std::end(kBuiltinKeys));
    if (json* keys = keys_of(*doc)) {
      for (auto it = keys->begin(); it != keys->end(); ++it) ids.push_back(it.key());
    }
    const std::string prefix = text::to_lower(id_) + "\\";
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> names;  // (lower, as stored)
    for (const auto& id : ids) {
      const std::string lower = text::to_lower(id);
      if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
      // The next path part below this key, taken from the stored name.
      const std::string rest = id.substr(prefix.size());
      const std::string child = rest.substr(0, rest.find('\\'));
      if (child.empty() || !seen.insert(text::to_lower(child)).second) continue;
      names.emplace_back(text::to_lower(child), child);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    for (auto& n : names) out.push_back(std::move(n.second));
    return out;
  }

 private:
  // This key's values in the document, or null when the document holds no
  // such key (or holds it as something other than an object).
  json* values_of(json& doc) {
    json* keys = keys_of(doc);
    if (!keys) return nullptr;
    auto key = find_ci(*keys, id_);
    return key != keys->end() && key->is_object() ? &*key : nullptr;
  }

  PosixPlatform& platform_;
  std::string id_;
  bool writable_;
};

bool key_exists(json& doc, const std::string& id) {
  const std::string lower = text::to_lower(id);
  const std::string below = lower + "\\";
  auto matches = [&](const std::string& other) {
    const std::string l = text::to_lower(other);
    return l == lower || l.compare(0, below.size(), below) == 0;
  };
  for (const char* builtin : kBuiltinKeys) {
    if (matches(builtin)) return true;
  }
  if (json* keys = keys_of(doc)) {
    for (auto it = keys->begin(); it != keys->end(); ++it) {
      if (matches(it.key())) return true;
    }
  }
  return false;
}

}  // namespace

OsResult<std::unique_ptr<RegKey>> PosixPlatform::open_key(RegRoot root, std::string_view subkey, std::uint32_t access) {
  std::string_view sub = subkey;
  while (!sub.empty() && sub.front() == '\\') sub.remove_prefix(1);
  while (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
  std::string id = root == RegRoot::CurrentUser ? "HKCU" : "HKLM";
  if (!sub.empty()) {
    id += '\\';
    id += sub;
  }

  auto doc = load_document(*this);
  if (!doc) return pass_error(doc);
  if (!key_exists(*doc, id)) return unexpected(win_error(kErrorFileNotFound));

  const bool write = (access & (kKeySetValue | kKeyCreateSubKey)) != 0;
  if (write && root == RegRoot::LocalMachine && !is_administrator()) {
    return unexpected(win_error(kErrorAccessDenied));
  }
  return std::unique_ptr<RegKey>(std::make_unique<PosixRegKey>(*this, std::move(id), write));
}

}  // namespace tarnix::platform
