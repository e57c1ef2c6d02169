// The one interface through which the core reaches the operating system.
//
// Paths are UTF-8 texts. The real Windows code converts them to UTF-16 at the
// boundary; the POSIX stand-in accepts both '\\' and '/' as separators.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace tarnix::platform {

// An error of the operating system: its code and its description, which reads
// as the system's message for the code followed by " (os error N)".
struct OsError {
  std::uint32_t code = 0;
  std::string description;
};

template <typename T>
using OsResult = Expected<T, OsError>;

// The description of an error code: "<message> (os error N)".
std::string os_error_description(std::string_view message, std::uint32_t code);

// Well-known error codes, as Windows numbers them.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidData = 13;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorFileTooLarge = 223;
inline constexpr std::uint32_t kErrorMoreData = 234;

struct FileInfo {
  bool is_directory = false;
  std::chrono::system_clock::time_point modified{};  // the last write
};

// Where a replacement of a file's whole content goes: the file itself, not a
// link to it.
struct ReplaceTarget {
  // The file that the links at the given path lead to, followed to the end;
  // the path itself when it is no link. It need not exist.
  std::string path;
  // What the replacement takes over from the file it replaces (the POSIX
  // permission bits; the Windows attributes hidden, system and archive);
  // none when there is no file yet.
  std::optional<std::uint32_t> permissions;
};

// What a folder listing says about one entry without a further query.
enum class EntryType {
  Directory,
  Other,    // a file, or anything else that is not a folder
  Unknown,  // a link (whose target only a metadata query tells) or a type the listing does not give
};

struct DirEntry {
  std::string path;  // the folder joined with the entry's name
  EntryType type = EntryType::Unknown;
  friend bool operator==(const DirEntry&, const DirEntry&) = default;
};

enum class RegRoot { CurrentUser, LocalMachine };

// Registry value types, numbered as Windows numbers them.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// Access rights for opening a key.
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWrite = 0x2001F;  // KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY

// A raw registry value: its type and its data bytes as stored.
struct RegValue {
  std::uint32_t type = kRegNone;
  std::string data;
};

// String data as the registry stores it: the UTF-16LE units followed by one
// NUL character.
std::string reg_string_data(std::u16string_view units);
// The UTF-16 units of string data, with trailing NUL characters removed; a
// final odd byte is ignored.
std::u16string reg_string_units(std::string_view data);

// An open registry key; closed when destroyed.
class RegKey {
 public:
  virtual ~RegKey() = default;
  virtual OsResult<RegValue> query_value(std::string_view name) = 0;
  virtual OsResult<void> set_value(std::string_view name, std::uint32_t type, std::string_view data) = 0;
  // Removes a value; a value that is not there is no error.
  virtual OsResult<void> delete_value(std::string_view name) = 0;
  // Names of the direct subkeys, in the platform's enumeration order. Subkeys
  // whose name cannot be read are passed over.
  virtual OsResult<std::vector<std::string>> subkeys() = 0;
};

// How long a child process may run. A program still running then is ended
// and its run fails: no `-version` or `where` takes anywhere near this long,
// and a program that never ends must not hang the caller (the desk runs
// every command on its window's thread).
inline constexpr std::chrono::milliseconds kProcessTimeLimit{30000};

// No limit on the size of a file that is read.
inline constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);

struct ProcessOutput {
  int exit_code = 0;
  std::string out;  // raw bytes of standard output
  std::string err;  // raw bytes of standard error
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The user's roaming application-data folder, or none when it cannot be found.
  virtual std::optional<std::string> roaming_app_data() = 0;

  // Paths.
  virtual char separator() const = 0;
  // Joins one component to a base, adding no separator when `base` already
  // ends in one.
  std::string join(std::string_view base, std::string_view component) const;
  // Whether a path names its place without reference to a current folder or
  // drive: "X:\\..." (either separator after the colon) or "\\\\server\\...",
  // and, where the separator is '/', anything that starts with a separator.
  bool is_absolute(std::string_view path) const;
  // The full absolute form of a path, resolved against the current folder as
  // the system does it (GetFullPathNameW on Windows): "." and ".." resolved,
  // separators made uniform. A trailing separator may stay; callers trim.
  virtual OsResult<std::string> full_path(std::string_view path) = 0;

  // Files. `metadata` follows links.
  virtual OsResult<FileInfo> metadata(std::string_view path) = 0;
  // Whether a failed file query or read says that the path is not there (it,
  // or a folder on the way to it, does not exist). Any other failure (a
  // device error, access denied) tells nothing of whether the file exists.
  virtual bool is_not_found(const OsError& error) const = 0;
  // The whole content of a file. A file of more than `max_size` bytes is not
  // read: the read fails (file too large) having held no more than about
  // that much. On the POSIX stand-in only a regular file is read: a folder,
  // a FIFO or a device fails at once, as an unreadable file does.
  virtual OsResult<std::string> read_file(std::string_view path, std::size_t max_size = kNoSizeLimit) = 0;
  // Replaces the whole content of a file, creating it when needed, and
  // flushes it to the disk. A file it creates takes `permissions` (from a
  // ReplaceTarget), else the system's default.
  virtual OsResult<void> write_file(std::string_view path, std::string_view bytes,
                                    std::optional<std::uint32_t> permissions) = 0;
  OsResult<void> write_file(std::string_view path, std::string_view bytes) {
    return write_file(path, bytes, std::nullopt);
  }
  // Where a file's new content goes when it is written beside it and moved
  // over it. Fails with the system's access-denied error, and changes
  // nothing, when the file is read-only: a mode that does not let the user
  // write it (for root, a mode without any write permission), or the
  // read-only attribute.
  virtual OsResult<ReplaceTarget> replace_target(std::string_view path) = 0;
  // Moves a file, replacing the target when it exists (a link there is
  // replaced itself, not followed).
  virtual OsResult<void> rename_file(std::string_view from, std::string_view to) = 0;
  // Whether a failed move met another program's open file (a sharing
  // violation or access denied on Windows), a conflict that passes once that
  // program closes it. Never on the POSIX stand-in.
  virtual bool is_sharing_conflict(const OsError& error) const = 0;
  virtual OsResult<void> remove_file(std::string_view path) = 0;
  // Creates a folder and every missing parent; success when it exists already.
  virtual OsResult<void> create_directories(std::string_view path) = 0;
  // The entries of a folder (base joined with each name) with the type the
  // listing itself gives, in the platform's order. Names that are not valid
  // text have their invalid parts replaced by U+FFFD.
  virtual OsResult<std::vector<DirEntry>> list_directory(std::string_view path) = 0;

  // The wall clock, in the same time as FileInfo::modified.
  virtual std::chrono::system_clock::time_point now() = 0;
  // Lets the calling thread wait.
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;

  // The process environment: none when unset or not valid text.
  virtual std::optional<std::string> get_env(std::string_view name) = 0;

  // Registry.
  virtual OsResult<std::unique_ptr<RegKey>> open_key(RegRoot root, std::string_view subkey, std::uint32_t access) = 0;

  // Tells running programs that the environment changed (WM_SETTINGCHANGE,
  // "Environment", SMTO_ABORTIFHUNG, 5000 ms). The outcome is ignored.
  virtual void broadcast_environment_change() = 0;

  // Membership of the built-in Administrators group.
  virtual bool is_administrator() = 0;

  // Starts `program` (a full path, given as the application name) with
  // `args`, without a console window, standard input empty and no handle of
  // this program but its three streams, and reads both output streams side
  // by side until it has ended: what it wrote before it ended is read whole,
  // and a program that it started and that still holds the streams open is
  // not waited for (nor ended). Fails when the program cannot be started, and
  // when it is still running after `time_limit`: it is then ended together
  // with every program it started, and what it wrote is dropped.
  virtual OsResult<ProcessOutput> run_process(std::string_view program, const std::vector<std::string>& args,
                                              std::chrono::milliseconds time_limit = kProcessTimeLimit) = 0;

  // Runs the system's `where` with one argument, by its full path, within
  // the same time limit.
  virtual OsResult<ProcessOutput> run_where(std::string_view name) = 0;

  virtual void write_stderr(std::string_view text) = 0;

  // "<system message> (os error N)".
  virtual std::string describe_os_error(std::uint32_t code) = 0;
  OsError os_error(std::uint32_t code) { return {code, describe_os_error(code)}; }
};

// Resolves `path` against `current_folder` (itself full and absolute) by its
// text alone, as GetFullPathNameW does, and writes the result with
// `separator`. With '\\' the Windows rules hold ("\\x" is on the current
// folder's drive, "D:x" in D:'s root unless the current folder is on D:); with
// '/' a leading separator starts from the root. The stand-in and the fakes
// use it; Windows asks the system.
std::string resolve_full_path(std::string_view current_folder, std::string_view path, char separator);

// The platform that the core uses: the native one unless a test installed
// another.
Platform& current();
// Installs `p` (not owned) as the current platform; nullptr restores the native one.
void set_current(Platform* p);
// The native platform of this build.
Platform& native();

// Installs a platform for the life of a scope.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& p) { set_current(&p); }
  ~ScopedPlatform() { set_current(nullptr); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;
};

}  // namespace tarnix::platform
