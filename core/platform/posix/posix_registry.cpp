// The Linux stand-in for the registry: one JSON file of keys and values.
//
// File layout: {"keys": {"HKCU\\Environment": {"Path": {"type": 2, "text": "C:\\bin"}}}}
// A string value whose bytes are exactly UTF-16LE text and one final NUL is
// stored as "text"; any other value as "data", the hexadecimal form of its
// bytes. Key and value names keep the letter case they were created with and
// are looked up without regard to case. The file is read afresh by every call and replaced
// whole (through a temporary file) by every write.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform/posix/posix_platform.h"
#include "core/text.h"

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
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xF]);
  }
  return out;
}

bool from_hex(std::string_view hex, std::string& out) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  out.clear();
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>((hi << 4) | lo));
  }
  return true;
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
  return {code, std::string(message) + " (os error " + std::to_string(code) + ")"};
}

std::string utf16z_bytes(const std::u16string& units) {
  std::string bytes;
  bytes.reserve((units.size() + 1) * 2);
  for (char16_t c : units) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

json encode_value(std::uint32_t type, std::string_view data) {
  if ((type == kRegSz || type == kRegExpandSz) && data.size() >= 2 && data.size() % 2 == 0) {
    std::string text = text::utf16le_bytes_to_utf8(data.substr(0, data.size() - 2));
    std::u16string units;
    if (text::utf8_to_utf16(text, units) && utf16z_bytes(units) == data) return {{"type", type}, {"text", text}};
  }
  return {{"type", type}, {"data", to_hex(data)}};
}

bool decode_value(const json& v, RegValue& out) {
  if (!v.is_object() || !v.contains("type") || !v["type"].is_number_unsigned()) return false;
  out.type = v["type"].get<std::uint32_t>();
  if (v.contains("text") && v["text"].is_string()) {
    std::u16string units;
    if (!text::utf8_to_utf16(v["text"].get<std::string>(), units)) return false;
    out.data = utf16z_bytes(units);
    return true;
  }
  return v.contains("data") && v["data"].is_string() && from_hex(v["data"].get<std::string>(), out.data);
}

class RegistryFile {
 public:
  explicit RegistryFile(Platform& p) : platform_(p), path_(registry_file()) {}

  OsResult<json> load() {
    if (path_.empty()) return unexpected(win_error(kErrorPathNotFound));
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
      if (errno == ENOENT) return json::object();
      return unexpected(os_error_from_errno(errno));
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    json doc = json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return unexpected(win_error(kErrorInvalidData));
    if (doc.contains("keys") && !doc["keys"].is_object()) return unexpected(win_error(kErrorInvalidData));
    return doc;
  }

  OsResult<void> save(const json& doc) {
    if (path_.empty()) return unexpected(win_error(kErrorPathNotFound));
    std::error_code ec;
    std::filesystem::path target(path_);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return unexpected(os_error_from_errno(ec.value()));
    const std::string temp = path_ + ".tmp" + std::to_string(::getpid());
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) return unexpected(os_error_from_errno(errno));
      out << doc.dump(2);
      out.flush();
      if (!out) {
        int err = errno;
        std::filesystem::remove(temp, ec);
        return unexpected(os_error_from_errno(err));
      }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return unexpected(os_error_from_errno(ec.value()));
    }
    return {};
  }

  Platform& platform() { return platform_; }

 private:
  Platform& platform_;
  std::string path_;
};

// The member of `object` whose name equals `name` without regard to case.
json::iterator find_ci(json& object, std::string_view name) {
  const std::string lower = text::to_lower(name);
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (text::to_lower(it.key()) == lower) return it;
  }
  return object.end();
}

class PosixRegKey final : public RegKey {
 public:
  PosixRegKey(Platform& p, std::string id, bool writable) : file_(p), id_(std::move(id)), writable_(writable) {}

  OsResult<RegValue> query_value(std::string_view name) override {
    auto doc = file_.load();
    if (!doc) return unexpected(std::move(doc).error());
    json& keys = (*doc)["keys"];
    if (!keys.is_object()) return unexpected(not_found());
    auto key = find_ci(keys, id_);
    if (key == keys.end() || !key->is_object()) return unexpected(not_found());
    auto value = find_ci(*key, name);
    if (value == key->end()) return unexpected(not_found());
    RegValue out;
    if (!decode_value(*value, out)) return unexpected(win_error(kErrorInvalidData));
    return out;
  }

  OsResult<void> set_value(std::string_view name, std::uint32_t type, std::string_view data) override {
    if (!writable_) return unexpected(win_error(kErrorAccessDenied));
    auto doc = file_.load();
    if (!doc) return unexpected(std::move(doc).error());
    json& keys = (*doc)["keys"];
    if (!keys.is_object()) keys = json::object();
    auto key = find_ci(keys, id_);
    if (key == keys.end()) {
      keys[id_] = json::object();
      key = keys.find(id_);
    }
    json entry = encode_value(type, data);
    if (auto value = find_ci(*key, name); value != key->end()) {
      *value = std::move(entry);
    } else {
      (*key)[std::string(name)] = std::move(entry);
    }
    return file_.save(*doc);
  }

  OsResult<std::vector<std::string>> subkeys() override {
    auto doc = file_.load();
    if (!doc) return unexpected(std::move(doc).error());
    std::vector<std::string> ids(std::begin(kBuiltinKeys), std::end(kBuiltinKeys));
    if (doc->contains("keys")) {
      for (auto it = (*doc)["keys"].begin(); it != (*doc)["keys"].end(); ++it) ids.push_back(it.key());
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
  OsError not_found() { return win_error(kErrorFileNotFound); }

  RegistryFile file_;
  std::string id_;
  bool writable_;
};

bool key_exists(const json& doc, const std::string& id) {
  const std::string lower = text::to_lower(id);
  const std::string below = lower + "\\";
  auto matches = [&](const std::string& other) {
    const std::string l = text::to_lower(other);
    return l == lower || l.compare(0, below.size(), below) == 0;
  };
  for (const char* builtin : kBuiltinKeys) {
    if (matches(builtin)) return true;
  }
  if (doc.contains("keys") && doc["keys"].is_object()) {
    for (auto it = doc["keys"].begin(); it != doc["keys"].end(); ++it) {
      if (matches(it.key())) return true;
    }
  }
  return false;
}

}  // namespace

OsResult<std::unique_ptr<RegKey>> PosixPlatform::open_key(RegRoot root, std::string_view subkey,
                                                          std::uint32_t access) {
  std::string_view sub = subkey;
  while (!sub.empty() && sub.front() == '\\') sub.remove_prefix(1);
  while (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
  std::string id = root == RegRoot::CurrentUser ? "HKCU" : "HKLM";
  if (!sub.empty()) id += "\\" + std::string(sub);

  RegistryFile file(*this);
  auto doc = file.load();
  if (!doc) return unexpected(std::move(doc).error());
  if (!key_exists(*doc, id)) return unexpected(win_error(kErrorFileNotFound));

  const bool write = (access & (kKeySetValue | kKeyCreateSubKey)) != 0;
  if (write && root == RegRoot::LocalMachine && !is_administrator()) {
    return unexpected(win_error(kErrorAccessDenied));
  }
  return std::unique_ptr<RegKey>(std::make_unique<PosixRegKey>(*this, std::move(id), write));
}

void PosixPlatform::broadcast_environment_change() {}

bool PosixPlatform::is_administrator() { return ::geteuid() == 0; }

}  // namespace tarnix::platform
