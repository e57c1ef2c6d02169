// The Linux stand-in for the Windows platform.
//
// Its rules, so that the programs behave on Linux as on Windows:
// - Paths: both '\\' and '/' separate path parts; '\\' is turned into '/'
//   before any system call, and paths are joined with '/'. A path is absolute
//   when it starts with a separator or with a drive ("C:\\..."); drive paths
//   stand for themselves and so lie below the working folder (C:/...), where
//   the tests place their vendor folders. Full paths are written with '/'.
// - The roaming application-data folder is $XDG_CONFIG_HOME, else ~/.config.
// - The registry is a JSON file, $XDG_STATE_HOME/tarnix/registry.json (else
//   ~/.local/state/...), or the file named by $TARNIX_REGISTRY_FILE. Key and
//   value names are compared without regard to case and value types are kept,
//   as Windows does. The machine keys (HKLM) can be opened for writing only
//   by root; otherwise opening them for writing fails with EACCES.
// - A file is read-only when the user may not write it; for root, who may
//   write anything, when its mode has no write permission at all.
// - Error codes are errno values, described as the C library does, followed
//   by " (os error N)". A missing file or value is ENOENT, which has the same
//   number (2) as Windows' ERROR_FILE_NOT_FOUND.
// - The Administrator check is "running as root".
// - `where` is stood in for by a search of $PATH: every match, one per line,
//   exit status 1 when there is none.
// - Environment-change broadcasts have no receiver and do nothing.
#pragma once

#include "core/platform/platform.h"

namespace tarnix::platform {

// Converts '\\' to '/' for the system calls.
std::string posix_path(std::string_view path);

class PosixPlatform final : public Platform {
 public:
  std::optional<std::string> roaming_app_data() override;
  char separator() const override { return '/'; }
  OsResult<std::string> full_path(std::string_view path) override;
  OsResult<FileInfo> metadata(std::string_view path) override;
  OsResult<std::string> read_file(std::string_view path, std::size_t max_size = kNoSizeLimit) override;
  using Platform::write_file;
  OsResult<void> write_file(std::string_view path, std::string_view bytes,
                            std::optional<std::uint32_t> permissions) override;
  OsResult<ReplaceTarget> replace_target(std::string_view path) override;
  OsResult<void> rename_file(std::string_view from, std::string_view to) override;
  bool is_sharing_conflict(const OsError&) const override { return false; }
  bool is_not_found(const OsError& error) const override;
  OsResult<void> remove_file(std::string_view path) override;
  OsResult<void> create_directories(std::string_view path) override;
  OsResult<std::vector<DirEntry>> list_directory(std::string_view path) override;
  std::chrono::system_clock::time_point now() override;
  void sleep_for(std::chrono::milliseconds duration) override;
  std::optional<std::string> get_env(std::string_view name) override;
  OsResult<std::unique_ptr<RegKey>> open_key(RegRoot root, std::string_view subkey, std::uint32_t access) override;
  void broadcast_environment_change() override;
  bool is_administrator() override;
  OsResult<ProcessOutput> run_process(std::string_view program, const std::vector<std::string>& args,
                                      std::chrono::milliseconds time_limit = kProcessTimeLimit) override;
  OsResult<ProcessOutput> run_where(std::string_view name) override;
  void write_stderr(std::string_view text) override;
  std::string describe_os_error(std::uint32_t code) override;
};

// The OsError of an errno value.
OsError os_error_from_errno(int err);

// Everything an open regular file holds from where it stands, read to its
// end, and the file closed. Anything else (a folder, a FIFO, a device) fails
// without a read (EISDIR, EINVAL), and so does a file of more than
// `max_size` bytes (EFBIG).
OsResult<std::string> read_to_end_and_close(int fd, std::size_t max_size = kNoSizeLimit);

}  // namespace tarnix::platform
