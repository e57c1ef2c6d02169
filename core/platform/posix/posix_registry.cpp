// The Linux stand-in for the registry: one JSON file of keys and values.
//
// File layout: {"keys": {"HKCU\\Environment": {"Path": {"type": 2, "text": "C:\\bin"}}}}
// A string value whose bytes are exactly UTF-16LE text and one final NUL is
// stored as "text"; any other value as "data", the hexadecimal form of its
// bytes. Key and value names keep the letter case they were created with and
// are looked up without regard to case.
//
// The process keeps the file's parsed content and reads the file again only
// when its status (inode, size, change times) differs from what was read or
// written last. Every write replaces the file whole, through a temporary file
// and a rename, so that a crash leaves either the old or the new content.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/platform/posix/posix_platform.h"
#include "core/text/case.h"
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
  return {code, os_error_description(message, code)};
}

// True when every surrogate is one of a pair.
bool is_valid_utf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u < 0xD800 || u > 0xDFFF) continue;
    if (u > 0xDBFF || i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
    ++i;
  }
  return true;
}

// The text of string data whose units are all ASCII (no NUL among them)
// followed by one final NUL, the common case; none otherwise.
std::optional<std::string> ascii_text(std::string_view data) {
  if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  const std::size_t units = data.size() / 2 - 1;
  std::string out(units, '\0');
  for (std::size_t i = 0; i < units; ++i) {
    const auto lo = static_cast<unsigned char>(data[2 * i]);
    if (lo == 0 || lo >= 0x80 || data[2 * i + 1] != '\0') return std::nullopt;
    out[i] = static_cast<char>(lo);
  }
  if (data[data.size() - 1] != '\0' || data[data.size() - 2] != '\0') return std::nullopt;
  return out;
}

json encode_value(std::uint32_t type, std::string_view data) {
  if ((type == kRegSz || type == kRegExpandSz) && data.size() >= 2 && data.size() % 2 == 0 &&
      data[data.size() - 1] == '\0' && data[data.size() - 2] == '\0') {
    if (auto text = ascii_text(data)) return {{"type", type}, {"text", std::move(*text)}};
    // Exactly text and one final NUL: the units before that NUL, even NULs
    // among them, must be valid UTF-16 to come back from the text unchanged.
    std::u16string units = reg_string_units(data);
    units.resize(data.size() / 2 - 1, u'\0');
    if (is_valid_utf16(units)) return {{"type", type}, {"text", text::utf16_to_utf8(units)}};
  }
  return {{"type", type}, {"data", to_hex(data)}};
}

// String data for a stored text: its UTF-16LE units and one final NUL.
bool text_data(const std::string& text, std::string& out) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out.assign(text.size() * 2 + 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) out[2 * i] = text[i];
    return true;
  }
  auto units = text::utf8_to_utf16(text);
  if (!units) return false;
  out = reg_string_data(*units);
  return true;
}

bool decode_value(const json& v, RegValue& out) {
  if (!v.is_object() || !v.contains("type") || !v["type"].is_number_unsigned()) return false;
  out.type = v["type"].get<std::uint32_t>();
  if (v.contains("text") && v["text"].is_string()) return text_data(v["text"].get_ref<const std::string&>(), out.data);
  return v.contains("data") && v["data"].is_string() && from_hex(v["data"].get<std::string>(), out.data);
}

// The status of the file as far as telling its versions apart goes. Every
// write through this file replaces it by a rename, so it gets a new inode.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           same(a.modified, b.modified) && same(a.changed, b.changed);
  }
};

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

OsResult<FileStamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return FileStamp{};
    return unexpected(os_error_from_errno(errno));
  }
  return FileStamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The document as indented JSON, two spaces per level.
void append_json(std::string& out, const json& v, int depth) {
  const auto indent = [&](int d) { out.append(static_cast<std::size_t>(d) * 2, ' '); };
  if (v.is_string()) {
    tarnix::json::append_string(out, v.get_ref<const std::string&>());
  } else if (v.is_object() && !v.empty()) {
    out += "{\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      indent(depth + 1);
      tarnix::json::append_string(out, it.key());
      out += ": ";
      append_json(out, *it, depth + 1);
    }
    out += '\n';
    indent(depth);
    out += '}';
  } else if (v.is_array() && !v.empty()) {
    out += "[\n";
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ",\n";
      indent(depth + 1);
      append_json(out, v[i], depth + 1);
    }
    out += '\n';
    indent(depth);
    out += ']';
  } else {
    out += v.dump();
  }
}

// The document a file holds, or none when it is not JSON. The text is read
// by the project's own reader, which copies runs of plain characters at
// once (a Path of thousands of characters is one run between escapes), and
// then built as the JSON library's value: numbers as that library reads
// them, a member named twice by its last value.
bool to_document(tarnix::json::Value& v, json& out) {
  using Type = tarnix::json::Value::Type;
  switch (v.type) {
    case Type::Null: out = nullptr; return true;
    case Type::Bool: out = v.boolean; return true;
    case Type::Number:
      // A number the library cannot hold (1e999) makes the file unreadable.
      out = json::parse(v.text, nullptr, false);
      return !out.is_discarded();
    case Type::String: out = std::move(v.text); return true;
    case Type::Array:
      out = json::array();
      for (auto& e : v.elements) {
        json element;
        if (!to_document(e, element)) return false;
        out.push_back(std::move(element));
      }
      return true;
    case Type::Object:
      out = json::object();
      for (auto& m : v.members) {
        if (!to_document(m.value, out[m.name])) return false;
      }
      return true;
  }
  return false;
}

std::optional<json> parse_document(std::string_view bytes) {
  // The JSON library skips a byte-order mark; so does the stand-in.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!text::is_valid_utf8(bytes)) return std::nullopt;
  auto value = tarnix::json::parse(bytes);
  if (!value) return std::nullopt;
  json doc;
  if (!to_document(*value, doc)) return std::nullopt;
  return doc;
}

// The file's content, kept for the life of the process.
class RegistryStore {
 public:
  // The content as the file holds it now. The returned document stays valid
  // until the next call.
  OsResult<json*> document() {
    const std::string path = registry_file();
    if (path.empty()) return unexpected(win_error(kErrorPathNotFound));
    auto stamp = stamp_of(path);
    if (!stamp) return pass_error(stamp);
    const bool same = valid_ && path == path_ && *stamp == stamp_;
    if (same && trusted_) return &doc_;

    valid_ = false;
    std::string bytes;
    if (stamp->exists) {
      auto read = read_bytes(path);
      if (!read) return pass_error(read);
      bytes = std::move(*read);
    }
    // A file whose status proves nothing is read again, but parsed again only
    // when its content differs.
    if (same && bytes == bytes_) {
      remember(path, *stamp, std::move(bytes), std::move(doc_));
      return &doc_;
    }
    json doc = json::object();
    if (stamp->exists) {
      auto parsed = parse_document(bytes);
      if (!parsed || !parsed->is_object()) return unexpected(win_error(kErrorInvalidData));
      doc = std::move(*parsed);
      if (doc.contains("keys") && !doc["keys"].is_object()) return unexpected(win_error(kErrorInvalidData));
    }
    remember(path, *stamp, std::move(bytes), std::move(doc));
    return &doc_;
  }

  // Replaces the file with the document that document() returned and the
  // caller changed. On failure the kept content is dropped, to be read again.
  OsResult<void> save() {
    valid_ = false;
    std::string bytes;
    bytes.reserve(bytes_.size() + bytes_.size() / 8 + 4096);  // about the size of the file it replaces
    bytes_ = std::string();                                   // the content it replaces is not needed any more
    append_json(bytes, doc_, 0);
    if (auto written = write(path_, bytes); !written) return written;
    auto stamp = stamp_of(path_);
    if (!stamp) return pass_error(stamp);
    remember(path_, *stamp, std::move(bytes), std::move(doc_));
    return {};
  }

 private:
  static OsResult<std::string> read_bytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return std::string();
      return unexpected(os_error_from_errno(errno));
    }
    return read_to_end_and_close(fd);
  }

  static OsResult<void> write(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return unexpected(os_error_from_errno(ec.value()));
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return unexpected(os_error_from_errno(errno));
    int err = 0;
    for (std::size_t done = 0; done < bytes.size() && err == 0;) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        err = errno;
      else
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
      std::filesystem::remove(temp, ec);
      return unexpected(os_error_from_errno(err));
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return unexpected(os_error_from_errno(ec.value()));
    }
    return {};
  }

  void remember(const std::string& path, const FileStamp& stamp, std::string bytes, json doc) {
    path_ = path;
    stamp_ = stamp;
    bytes_ = std::move(bytes);
    doc_ = std::move(doc);
    valid_ = true;
    // File times come from the system's coarse clock. A file changed within
    // the clock's current tick can change again within it and keep its
    // status, so until that tick has passed its status proves nothing.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    trusted_ = !stamp.exists || (before(stamp.modified, now) && before(stamp.changed, now));
  }

  std::string path_;
  FileStamp stamp_;
  std::string bytes_;  // the file's content as last read or written
  json doc_;
  bool valid_ = false;
  bool trusted_ = false;
};

RegistryStore& store() {
  static RegistryStore instance;
  return instance;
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
  PosixRegKey(std::string id, bool writable) : id_(std::move(id)), writable_(writable) {}

  OsResult<RegValue> query_value(std::string_view name) override {
    auto doc = store().document();
    if (!doc) return pass_error(doc);
    json* values = values_of(**doc);
    if (!values) return unexpected(not_found());
    auto value = find_ci(*values, name);
    if (value == values->end()) return unexpected(not_found());
    RegValue out;
    if (!decode_value(*value, out)) return unexpected(win_error(kErrorInvalidData));
    return out;
  }

  OsResult<void> set_value(std::string_view name, std::uint32_t type, std::string_view data) override {
    if (!writable_) return unexpected(win_error(kErrorAccessDenied));
    auto doc = store().document();
    if (!doc) return pass_error(doc);
    json* keys = keys_of(**doc);
    if (!keys) {
      (**doc)["keys"] = json::object();
      keys = keys_of(**doc);
    }
    auto key = find_ci(*keys, id_);
    if (key == keys->end()) {
      (*keys)[id_] = json::object();
      key = keys->find(id_);
    }
    if (!key->is_object()) return unexpected(win_error(kErrorInvalidData));
    json entry = encode_value(type, data);
    if (auto value = find_ci(*key, name); value != key->end()) {
      *value = std::move(entry);
    } else {
      (*key)[std::string(name)] = std::move(entry);
    }
    return store().save();
  }

  OsResult<void> delete_value(std::string_view name) override {
    if (!writable_) return unexpected(win_error(kErrorAccessDenied));
    auto doc = store().document();
    if (!doc) return pass_error(doc);
    json* values = values_of(**doc);
    if (!values) return {};
    auto value = find_ci(*values, name);
    if (value == values->end()) return {};
    values->erase(value);
    return store().save();
  }

  OsResult<std::vector<std::string>> subkeys() override {
    auto doc = store().document();
    if (!doc) return pass_error(doc);
    std::vector<std::string> ids(std::begin(kBuiltinKeys), std::end(kBuiltinKeys));
    if (json* keys = keys_of(**doc)) {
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
  OsError not_found() { return win_error(kErrorFileNotFound); }

  // This key's values in the document, or null when the document holds no
  // such key (or holds it as something other than an object).
  json* values_of(json& doc) {
    json* keys = keys_of(doc);
    if (!keys) return nullptr;
    auto key = find_ci(*keys, id_);
    return key != keys->end() && key->is_object() ? &*key : nullptr;
  }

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

OsResult<std::unique_ptr<RegKey>> PosixPlatform::open_key(RegRoot root, std::string_view subkey, std::uint32_t access) {
  std::string_view sub = subkey;
  while (!sub.empty() && sub.front() == '\\') sub.remove_prefix(1);
  while (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
  std::string id = root == RegRoot::CurrentUser ? "HKCU" : "HKLM";
  if (!sub.empty()) id += "\\" + std::string(sub);

  auto doc = store().document();
  if (!doc) return pass_error(doc);
  if (!key_exists(**doc, id)) return unexpected(win_error(kErrorFileNotFound));

  const bool write = (access & (kKeySetValue | kKeyCreateSubKey)) != 0;
  if (write && root == RegRoot::LocalMachine && !is_administrator()) {
    return unexpected(win_error(kErrorAccessDenied));
  }
  return std::unique_ptr<RegKey>(std::make_unique<PosixRegKey>(std::move(id), write));
}

void PosixPlatform::broadcast_environment_change() {}

bool PosixPlatform::is_administrator() { return ::geteuid() == 0; }

}  // namespace tarnix::platform
