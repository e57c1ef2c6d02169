// The real Windows platform: wide-character APIs only; UTF-8 inside the core,
// UTF-16 at this boundary.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/platform.h"

namespace tarnix::platform {

// UTF-8 to UTF-16 for the Windows APIs (invalid bytes become U+FFFD).
std::wstring to_wide(std::string_view s);
// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string from_wide(std::wstring_view s);

// The system's description of an error code: "<message> (os error N)".
std::string describe_system_error(std::uint32_t code);

class Win32Platform : public Platform {
 public:
  std::optional<std::string> roaming_app_data() override;
  char separator() const override { return '\\'; }
  OsResult<std::string> full_path(std::string_view path) override;
  OsResult<FileInfo> metadata(std::string_view path) override;
  OsResult<std::string> read_file(std::string_view path, std::size_t max_size = kNoSizeLimit) override;
  using Platform::write_file;
  OsResult<void> write_file(std::string_view path, std::string_view bytes,
                            std::optional<std::uint32_t> permissions) override;
  OsResult<ReplaceTarget> replace_target(std::string_view path) override;
  OsResult<void> rename_file(std::string_view from, std::string_view to) override;
  bool is_sharing_conflict(const OsError& error) const override;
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

}  // namespace tarnix::platform
