/*
 * Implements the platform interface over in-memory maps: files and folders keyed by a lowercased,
 * backslash-only path, links from one such key to a target path, and registry keys keyed by
 * "hkcu\\" or "hklm\\" plus the lowercased key path. Tests seed state with add_dir, add_file,
 * add_jdk and set_reg, and steer failures through public fields such as fail_writes, disk_full,
 * busy, read_only, failing_queries and changes_before_kill. Each platform method checks those
 * fields first, then reads or changes the maps, and records writes, moves, registry opens and
 * process runs in lists the test inspects afterwards. Nodes keep the path as first given for
 * display, so lookups ignore case while listings return the stored spelling. FakeRegKey holds a
 * reference to its FakePlatform and works directly on its registry map, so it must not outlive it.
 */
#include "tests/support/fake_platform.h"

#include "core/text/case.h"
#include "core/text/utf.h"

namespace tarnix::testing {

using platform::OsError;
using platform::ProcessOutput;
using platform::RegRoot;
using platform::RegValue;

namespace {
constexpr std::uint32_t kNotFound = platform::kErrorFileNotFound;
constexpr std::uint32_t kPathNotFound = platform::kErrorPathNotFound;
constexpr std::uint32_t kDenied = platform::kErrorAccessDenied;
constexpr std::uint32_t kTooLarge = platform::kErrorFileTooLarge;

// A top-level key such as "c:" has no parent and gives "", which ends the upward walks in add_dir
// and create_directories.
std::string parent_of(const std::string& norm_path) {
  const auto pos = norm_path.rfind('\\');
  if (pos == std::string::npos) return {};
  return norm_path.substr(0, pos);
}

// Only ASCII letters are lowered, for the case-insensitive match of environment variable names.
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}
}  // namespace

// "C:/Java/" becomes "c:\\java": lowered, slashes turned to backslashes and trailing ones dropped.
// A lone "\\" is kept because of the size check.
std::string FakePlatform::norm(std::string_view path) {
  std::string s = text::to_lower(path);
  for (char& c : s)
    if (c == '/') c = '\\';
  while (s.size() > 1 && s.back() == '\\') s.pop_back();
  return s;
}

// Only the listed codes get their own text; any other reads "Unknown error.", and both pass
// through os_error_description with the code.
std::string FakePlatform::describe_os_error(std::uint32_t code) {
  std::string msg;
  switch (code) {
    case 2: msg = "The system cannot find the file specified."; break;
    case 3: msg = "The system cannot find the path specified."; break;
    case 5: msg = "Access is denied."; break;
    case 13: msg = "The data is invalid."; break;
    case 32: msg = "The process cannot access the file because it is being used by another process."; break;
    case 112: msg = "There is not enough space on the disk."; break;
    case 223: msg = "The file size exceeds the limit allowed and cannot be saved."; break;
    default: msg = "Unknown error."; break;
  }
  return platform::os_error_description(msg, code);
}

// Marks the folder and each ancestor up to the top key as directories; display is cut at either
// slash kind in step with key. A node that already has a display keeps it, so the first spelling
// wins, and a file already at one of these keys becomes a directory.
void FakePlatform::add_dir(const std::string& path) {
  std::string key = norm(path);
  std::string display(path);
  while (display.size() > 1 && (display.back() == '\\' || display.back() == '/')) display.pop_back();
  while (!key.empty()) {
    auto& node = fs_[key];
    node.is_dir = true;
    if (node.display.empty()) node.display = display;
    key = parent_of(key);
    const auto pos = display.find_last_of("\\/");
    display = pos == std::string::npos ? std::string() : display.substr(0, pos);
  }
}

// Parents are created first; the file replaces any node at its key, display included, and takes
// the current clock as its modified time.
void FakePlatform::add_file(const std::string& path, std::string content) {
  const std::string key = norm(path);
  const auto pos = std::string(path).find_last_of("\\/");
  if (pos != std::string::npos) add_dir(path.substr(0, pos));
  auto& node = fs_[key];
  node.is_dir = false;
  node.display = path;
  node.content = std::move(content);
  node.modified = clock;
}

// bin\\javac.exe is left out when jre is set, and the release file is written only when release is
// given.
void FakePlatform::add_jdk(const std::string& root, std::optional<std::string> release, bool jre) {
  add_dir(root);
  add_file(join(join(root, "bin"), "java.exe"));
  if (!jre) add_file(join(join(root, "bin"), "javac.exe"));
  if (release) add_file(join(root, "release"), *release);
}

// Unlike metadata and read_file, this neither resolves "." and ".." nor follows links.
bool FakePlatform::exists(const std::string& path) const { return fs_.count(norm(path)) > 0; }

std::optional<std::string> FakePlatform::file_content(const std::string& path) const {
  auto it = fs_.find(norm(path));
  if (it == fs_.end() || it->second.is_dir) return std::nullopt;
  return it->second.content;
}

// The "\\" suffix makes "c:\\ab" remove "c:\\ab\\x" but not "c:\\abc".
void FakePlatform::remove(const std::string& path) {
  const std::string key = norm(path);
  for (auto it = fs_.begin(); it != fs_.end();) {
    if (it->first == key || it->first.rfind(key + "\\", 0) == 0)
      it = fs_.erase(it);
    else
      ++it;
  }
}

// Unknown paths report 0.
std::uint32_t FakePlatform::permissions(const std::string& path) const {
  auto it = fs_.find(norm(path));
  return it == fs_.end() ? 0 : it->second.permissions;
}

// at() throws std::out_of_range when the path was never added.
void FakePlatform::set_permissions(const std::string& path, std::uint32_t permissions) {
  fs_.at(norm(path)).permissions = permissions;
}

// Returns the last component of each entry, or nothing when the folder cannot be listed.
std::vector<std::string> FakePlatform::names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (auto listing = list_directory(folder)) {
    for (const auto& entry : *listing) names.push_back(entry.path.substr(entry.path.find_last_of("\\/") + 1));
  }
  return names;
}

// At most 40 hops, so a cycle of links ends instead of looping; the key reached last is returned
// either way.
std::string FakePlatform::followed(std::string key) const {
  for (int hops = 0; hops < 40; ++hops) {
    auto link = links.find(key);
    if (link == links.end()) break;
    key = norm(link->second);
  }
  return key;
}

// A negative count never fails; with a count of 2, two changing calls succeed and every later one
// fails, since the count stays at 0.
bool FakePlatform::alive() {
  if (changes_before_kill < 0) return true;
  if (changes_before_kill == 0) return false;
  --changes_before_kill;
  return true;
}

std::string FakePlatform::resolved_key(std::string_view path) const {
  // As the system does: "." and ".." are resolved in absolute paths too.
  if (path.empty()) return followed(norm(path));
  // The path is made absolute against cwd before links are followed, so "a\\..\\b" finds "b".
  return followed(norm(platform::resolve_full_path(cwd, path, '\\')));
}

FakePlatform::OsResult<platform::FileInfo> FakePlatform::metadata(std::string_view path) {
  // Configured failures match the path as given, normalized but neither resolved nor followed.
  if (auto failing = failing_queries.find(norm(path)); failing != failing_queries.end())
    return unexpected(os_error(failing->second));
  auto it = fs_.find(resolved_key(path));
  // An empty path is always not found, whatever node the empty key may hold.
  if (it == fs_.end() || path.empty()) return unexpected(os_error(kNotFound));
  return platform::FileInfo{it->second.is_dir, it->second.modified};
}

FakePlatform::OsResult<std::string> FakePlatform::read_file(std::string_view path, std::size_t max_size) {
  {
    // The path is recorded before any lookup, so failed reads appear in reads too.
    std::lock_guard lock(reads_mutex_);
    reads.emplace_back(path);
  }
  auto it = fs_.find(resolved_key(path));
  if (it == fs_.end()) return unexpected(os_error(kNotFound));
  if (it->second.is_dir) return unexpected(os_error(kDenied));
  // A file over max_size fails as a whole instead of being cut.
  if (it->second.content.size() > max_size) return unexpected(os_error(kTooLarge));
  return it->second.content;
}

FakePlatform::OsResult<void> FakePlatform::write_file(std::string_view path, std::string_view bytes,
                                                      std::optional<std::uint32_t> permissions) {
  // The checks run in this order, so a dead platform fails with 1 before a configured write
  // failure or a full disk is looked at.
  if (!alive()) return unexpected(os_error(1));
  const std::string key = followed(norm(path));
  if (fail_writes.count(key)) return unexpected(os_error(kDenied));
  if (disk_full) return unexpected(os_error(112));
  auto parent = fs_.find(parent_of(key));
  // The parent must already exist as a folder; writes never create folders.
  if (parent == fs_.end() || !parent->second.is_dir) return unexpected(os_error(kPathNotFound));
  auto it = fs_.find(key);
  if (it != fs_.end() && it->second.is_dir) return unexpected(os_error(kDenied));
  auto& node = fs_[key];
  node.is_dir = false;
  // Overwriting keeps the first display name but resets permissions to the given value or 0.
  if (node.display.empty()) node.display = std::string(path);
  node.content = std::string(bytes);
  node.modified = clock;
  node.permissions = permissions.value_or(0);
  log.push_back("write " + std::string(path));
  return {};
}

FakePlatform::OsResult<platform::ReplaceTarget> FakePlatform::replace_target(std::string_view path) {
  std::string at(path);
  // Follows links on the path as given, not normalized, so the target is returned in the link's
  // own spelling; read_only is checked on that final target.
  for (int hops = 0; hops < 40; ++hops) {
    auto link = links.find(norm(at));
    if (link == links.end()) break;
    at = link->second;
  }
  const std::string key = norm(at);
  if (read_only.count(key)) return unexpected(os_error(kDenied));
  auto it = fs_.find(key);
  // A target that does not exist yet has no permissions to keep.
  if (it == fs_.end()) return platform::ReplaceTarget{at, std::nullopt};
  return platform::ReplaceTarget{at, it->second.permissions};
}

FakePlatform::OsResult<void> FakePlatform::rename_file(std::string_view from, std::string_view to) {
  if (!alive()) return unexpected(os_error(1));
  const std::string a = norm(from), b = norm(to);
  // A busy entry fails the rename with its code a set number of times, then lets it through: with
  // times 2, the third rename proceeds.
  if (auto held = busy.find(b); held != busy.end() && held->second.times > 0) {
    --held->second.times;
    return unexpected(os_error(held->second.code));
  }
  if (fail_writes.count(b)) return unexpected(os_error(kDenied));
  auto it = fs_.find(a);
  if (it == fs_.end()) return unexpected(os_error(kNotFound));
  if (it->second.is_dir) return unexpected(os_error(kDenied));
  // The node is copied before the source is erased; any link at the destination is dropped so the
  // destination becomes a plain file, and an existing node there is replaced.
  Node node = it->second;
  node.display = std::string(to);
  fs_.erase(it);
  links.erase(b);
  fs_[b] = node;
  log.push_back("move " + std::string(from) + " " + std::string(to));
  return {};
}

bool FakePlatform::is_not_found(const OsError& error) const {
  return error.code == kNotFound || error.code == platform::kErrorPathNotFound;
}

// Access denied is treated as a sharing conflict as well.
bool FakePlatform::is_sharing_conflict(const OsError& error) const {
  return error.code == platform::kErrorSharingViolation || error.code == kDenied;
}

FakePlatform::OsResult<void> FakePlatform::remove_file(std::string_view path) {
  if (!alive()) return unexpected(os_error(1));
  // A link at the path is removed itself; its target stays.
  if (links.erase(norm(path))) return {};
  auto it = fs_.find(norm(path));
  if (it == fs_.end()) return unexpected(os_error(kNotFound));
  fs_.erase(it);
  return {};
}

FakePlatform::OsResult<void> FakePlatform::create_directories(std::string_view path) {
  if (!alive()) return unexpected(os_error(1));
  const std::string key = norm(path);
  if (fail_writes.count(key)) return unexpected(os_error(kDenied));
  // A file at the path or at any ancestor fails the call with 183 before any folder is made.
  for (std::string k = key; !k.empty(); k = parent_of(k)) {
    auto it = fs_.find(k);
    if (it != fs_.end() && !it->second.is_dir) return unexpected(os_error(183));
  }
  add_dir(std::string(path));
  return {};
}

FakePlatform::OsResult<std::string> FakePlatform::full_path(std::string_view path) {
  if (path.empty()) return unexpected(os_error(123));  // ERROR_INVALID_NAME
  return platform::resolve_full_path(cwd, path, '\\');
}

// Only direct children count: the key starts with the folder's key and a backslash and has no
// further one. Each entry joins the path as passed with the child's stored name, so both spellings
// survive.
FakePlatform::OsResult<std::vector<platform::DirEntry>> FakePlatform::list_directory(std::string_view path) {
  const std::string key = norm(path);
  auto it = fs_.find(key);
  if (it == fs_.end()) return unexpected(os_error(kPathNotFound));
  if (!it->second.is_dir) return unexpected(os_error(267));
  std::vector<platform::DirEntry> out;
  const std::string prefix = key + "\\";
  for (const auto& [k, node] : fs_) {
    if (k.rfind(prefix, 0) == 0 && k.find('\\', prefix.size()) == std::string::npos) {
      const auto pos = node.display.find_last_of("\\/");
      // With listing_types off every entry is Unknown; otherwise files are reported as Other.
      const auto type = !listing_types ? platform::EntryType::Unknown
                        : node.is_dir  ? platform::EntryType::Directory
                                       : platform::EntryType::Other;
      out.push_back({join(path, pos == std::string::npos ? node.display : node.display.substr(pos + 1)), type});
    }
  }
  return out;
}

// The first name in env's iteration order that matches ignoring ASCII case wins.
std::optional<std::string> FakePlatform::get_env(std::string_view name) {
  for (const auto& [k, v] : env)
    if (lower_ascii(k) == lower_ascii(std::string(name))) return v;
  return std::nullopt;
}

std::string FakePlatform::reg_id(RegRoot root, std::string_view key) {
  return std::string(root == RegRoot::CurrentUser ? "hkcu\\" : "hklm\\") + text::to_lower(key);
}

class FakeRegKey final : public platform::RegKey {
 public:
  FakeRegKey(FakePlatform& owner, std::string id, bool writable, std::string label)
      : owner_(owner), id_(std::move(id)), writable_(writable), label_(std::move(label)) {}

  // Values are keyed by the lowercased name and store the original spelling beside the value.
  platform::OsResult<RegValue> query_value(std::string_view name) override {
    auto& data = owner_.reg_.at(id_);
    auto it = data.values.find(text::to_lower(name));
    if (it == data.values.end()) return unexpected(owner_.os_error(kNotFound));
    return it->second.second;
  }
  platform::OsResult<void> set_value(std::string_view name, std::uint32_t type, std::string_view data) override {
    if (!writable_) return unexpected(owner_.os_error(kDenied));
    auto& values = owner_.reg_.at(id_).values;
    const std::string lname = text::to_lower(name);
    // fail_reg_sets holds entries such as "HKCU path", the root label and the lowercased value
    // name.
    if (owner_.fail_reg_sets.count(label_ + " " + lname)) return unexpected(owner_.os_error(kDenied));
    auto it = values.find(lname);
    // Overwriting an existing value keeps the spelling its name was first stored with.
    const std::string stored_name = it == values.end() ? std::string(name) : it->second.first;
    values[lname] = {stored_name, RegValue{type, std::string(data)}};
    owner_.log.push_back("set " + label_ + " " + std::string(name));
    return {};
  }
  platform::OsResult<void> delete_value(std::string_view name) override {
    if (!writable_) return unexpected(owner_.os_error(kDenied));
    owner_.reg_.at(id_).values.erase(text::to_lower(name));
    owner_.log.push_back("delete " + label_ + " " + std::string(name));
    return {};
  }
  // Only immediate subkeys are listed, in their stored lowercase form.
  platform::OsResult<std::vector<std::string>> subkeys() override {
    std::vector<std::string> out;
    const std::string prefix = id_ + "\\";
    for (const auto& [k, v] : owner_.reg_) {
      if (k.rfind(prefix, 0) == 0 && k.find('\\', prefix.size()) == std::string::npos)
        out.push_back(k.substr(prefix.size()));
    }
    return out;
  }

 private:
  FakePlatform& owner_;
  std::string id_;
  bool writable_;
  std::string label_;
};

// Adds the key and each ancestor, stopping at the separator at index 4 right after the root, so
// "hkcu\\software\\a" adds itself and "hkcu\\software" but never "hkcu".
void FakePlatform::add_reg_key(RegRoot root, const std::string& key) {
  std::string id = reg_id(root, key);
  while (true) {
    reg_[id];
    const auto pos = id.rfind('\\');
    if (pos == std::string::npos || pos <= 4) break;
    id = id.substr(0, pos);
  }
}

void FakePlatform::set_reg(RegRoot root, const std::string& key, const std::string& name, std::uint32_t type,
                           const std::string& data) {
  add_reg_key(root, key);
  reg_[reg_id(root, key)].values[text::to_lower(name)] = {name, RegValue{type, data}};
}

void FakePlatform::set_reg_text(RegRoot root, const std::string& key, const std::string& name, const std::string& value,
                                std::uint32_t type) {
  // The text is stored as UTF-16 registry string data; invalid UTF-8 is converted lossily.
  set_reg(root, key, name, type, platform::reg_string_data(text::utf8_to_utf16_lossy(value)));
}

std::optional<RegValue> FakePlatform::get_reg(RegRoot root, const std::string& key, const std::string& name) const {
  auto k = reg_.find(reg_id(root, key));
  if (k == reg_.end()) return std::nullopt;
  auto v = k->second.values.find(text::to_lower(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.second;
}

std::optional<std::string> FakePlatform::get_reg_text(RegRoot root, const std::string& key,
                                                      const std::string& name) const {
  auto v = get_reg(root, key, name);
  if (!v) return std::nullopt;
  return text::utf16_to_utf8(platform::reg_string_units(v->data));
}

FakePlatform::OsResult<std::unique_ptr<platform::RegKey>> FakePlatform::open_key(RegRoot root, std::string_view subkey,
                                                                                 std::uint32_t access) {
  const std::string id = reg_id(root, subkey);
  const bool write = (access & 0x0006) != 0;  // KEY_SET_VALUE | KEY_CREATE_SUB_KEY
  // HKLM writes are refused only while deny_hklm_write is set and admin is not.
  if (write && root == RegRoot::LocalMachine && deny_hklm_write && !admin) return unexpected(os_error(kDenied));
  // Opening a missing key fails for reading but creates it, with its parents, for writing.
  if (!reg_.count(id)) {
    if (!write) return unexpected(os_error(kNotFound));
    add_reg_key(root, std::string(subkey));
  }
  const std::string label = root == RegRoot::CurrentUser ? "HKCU" : "HKLM";
  log.push_back(std::string("open ") + label + (write ? " write" : " read"));
  // The handle can change values only if it was opened for writing.
  return std::unique_ptr<platform::RegKey>(new FakeRegKey(*this, id, write, label));
}

void FakePlatform::broadcast_environment_change() {
  ++broadcasts;
  log.push_back("broadcast");
  // The hook runs synchronously, after the count and the log entry.
  if (on_broadcast) on_broadcast();
}

FakePlatform::OsResult<ProcessOutput> FakePlatform::run_process(std::string_view program,
                                                                const std::vector<std::string>& args,
                                                                std::chrono::milliseconds) {
  // Every call is recorded with the program first, before any outcome is decided; the timeout is
  // not used.
  std::vector<std::string> call{std::string(program)};
  call.insert(call.end(), args.begin(), args.end());
  runs.push_back(call);
  if (runner) {
    auto out = runner(std::string(program), args);
    // A runner returning nothing reads as a program that was not found.
    if (!out) return unexpected(os_error(kNotFound));
    return *out;
  }
  auto it = fs_.find(norm(program));
  if (it == fs_.end() || it->second.is_dir) return unexpected(os_error(kNotFound));
  auto o = program_outputs.find(norm(program));
  // An existing program without configured output gives an empty ProcessOutput.
  if (o == program_outputs.end()) return ProcessOutput{};
  return o->second;
}

FakePlatform::OsResult<ProcessOutput> FakePlatform::run_where(std::string_view name) {
  where_calls.emplace_back(name);
  // Every call is recorded, and with no where_output set it fails as not found.
  if (!where_output) return unexpected(os_error(kNotFound));
  return *where_output;
}

}  // namespace tarnix::testing
