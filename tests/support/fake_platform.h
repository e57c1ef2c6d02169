// An in-memory platform for unit tests: files, registry, environment, child
// processes and the Administrator check are all under the test's control.
//
// Paths behave as on Windows: '\\' and '/' both separate, letter case is
// ignored, and paths are joined with '\\'.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/platform/platform.h"

namespace tarnix::testing {

class FakePlatform : public platform::Platform {
 public:
  using OsError = platform::OsError;
  template <typename T>
  using OsResult = platform::OsResult<T>;

  // --- set-up helpers ---
  // Adds a folder (and its parents).
  void add_dir(const std::string& path);
  // Adds a file with its content (and its parent folders).
  void add_file(const std::string& path, std::string content = {});
  // Adds a JDK folder: bin\java.exe, bin\javac.exe (unless `jre`), and a
  // release file when `release` is given.
  void add_jdk(const std::string& root, std::optional<std::string> release = std::nullopt, bool jre = false);
  bool exists(const std::string& path) const;
  std::optional<std::string> file_content(const std::string& path) const;
  // The permissions of a file, as replace_target gives them (0 unless set).
  std::uint32_t permissions(const std::string& path) const;
  void set_permissions(const std::string& path, std::uint32_t permissions);
  // The names in a folder, in order, as the listing gives them.
  std::vector<std::string> names_in(const std::string& folder);
  void remove(const std::string& path);

  // Registry: values by (root, key, name); names compared without case.
  void set_reg(platform::RegRoot root, const std::string& key, const std::string& name, std::uint32_t type,
               const std::string& data);
  // Stores `text` as UTF-16LE with a final NUL.
  void set_reg_text(platform::RegRoot root, const std::string& key, const std::string& name, const std::string& text,
                    std::uint32_t type = platform::kRegSz);
  void add_reg_key(platform::RegRoot root, const std::string& key);
  std::optional<platform::RegValue> get_reg(platform::RegRoot root, const std::string& key,
                                            const std::string& name) const;
  // The value decoded from UTF-16LE with trailing NULs removed.
  std::optional<std::string> get_reg_text(platform::RegRoot root, const std::string& key,
                                          const std::string& name) const;

  // --- controls ---
  std::optional<std::string> app_data = std::string("C:\\Users\\tester\\AppData\\Roaming");
  std::map<std::string, std::string> env;
  // The current folder that relative paths are resolved against (by the
  // metadata query and file reads, as the system would).
  std::string cwd = "C:\\Users\\tester";
  // When false, listings give every entry's type as unknown, as for links.
  bool listing_types = true;
  bool admin = false;
  // When set, opening any key of this root for writing fails with access denied.
  bool deny_hklm_write = true;
  // Paths whose write or directory creation fails with access denied.
  std::set<std::string> fail_writes;
  // When set, every file write fails as on a full disk (moves and removals
  // still work).
  bool disk_full = false;
  // Links, by norm(path) of the link: the path each leads to. Reads, writes
  // and the metadata query follow them; a move onto one replaces the link.
  std::map<std::string, std::string> links;
  // Paths (by norm(path)) whose metadata query fails with this code, as on a
  // failing disk; reads still work.
  std::map<std::string, std::uint32_t> failing_queries;
  // Files (by norm(path)) that are read-only: replace_target refuses them.
  std::set<std::string> read_only;
  // Moves onto a path (by norm(path)) that fail for a while, as when another
  // program holds the file open: the next `times` moves fail with `code`.
  struct Busy {
    int times = 0;
    std::uint32_t code = platform::kErrorSharingViolation;
  };
  std::map<std::string, Busy> busy;
  // Every wait asked for, in order; nothing really waits.
  std::vector<std::chrono::milliseconds> sleeps;
  // The program is killed once this many changes to files (writes, moves,
  // removals, folders made) have been made: every later one fails and
  // changes nothing. Negative: never.
  int changes_before_kill = -1;
  // Registry values whose setting fails with access denied, as "HKCU path"
  // (the root, a space, the value's name in lower case).
  std::set<std::string> fail_reg_sets;
  int broadcasts = 0;
  // Called during each broadcast: what another program does while a switch
  // waits for the windows to answer.
  std::function<void()> on_broadcast;
  std::string stderr_text;
  // The clock: what `now` gives, and the time of every file written or added.
  std::chrono::system_clock::time_point clock = std::chrono::system_clock::time_point(std::chrono::hours(500000));
  // Child processes: called with (program, args); return none when the
  // program cannot be started. By default a program that is an existing file
  // runs with `program_outputs[norm(program)]` (else empty output, exit 0).
  std::function<std::optional<platform::ProcessOutput>(const std::string&, const std::vector<std::string>&)> runner;
  std::map<std::string, platform::ProcessOutput> program_outputs;
  std::vector<std::vector<std::string>> runs;  // every started program and its args
  // `where`: by default none when `where_output` is unset.
  std::optional<platform::ProcessOutput> where_output;
  std::vector<std::string> where_calls;
  // An optional recorder of effects in order ("write HKCU Path", "broadcast", ...).
  std::vector<std::string> log;
  // Every path that read_file was asked for, in order. (File queries and
  // reads may come from several threads at once, as discovery makes them.)
  std::vector<std::string> reads;

  // --- Platform ---
  std::optional<std::string> roaming_app_data() override { return app_data; }
  char separator() const override { return '\\'; }
  OsResult<std::string> full_path(std::string_view path) override;
  OsResult<platform::FileInfo> metadata(std::string_view path) override;
  OsResult<std::string> read_file(std::string_view path, std::size_t max_size) override;
  using Platform::write_file;
  OsResult<void> write_file(std::string_view path, std::string_view bytes,
                            std::optional<std::uint32_t> permissions) override;
  OsResult<platform::ReplaceTarget> replace_target(std::string_view path) override;
  OsResult<void> rename_file(std::string_view from, std::string_view to) override;
  // Sharing violations and access denied, as on Windows.
  bool is_sharing_conflict(const OsError& error) const override;
  // File or path not found, as on Windows.
  bool is_not_found(const OsError& error) const override;
  OsResult<void> remove_file(std::string_view path) override;
  OsResult<void> create_directories(std::string_view path) override;
  OsResult<std::vector<platform::DirEntry>> list_directory(std::string_view path) override;
  std::chrono::system_clock::time_point now() override { return clock; }
  void sleep_for(std::chrono::milliseconds duration) override { sleeps.push_back(duration); }
  std::optional<std::string> get_env(std::string_view name) override;
  OsResult<std::unique_ptr<platform::RegKey>> open_key(platform::RegRoot root, std::string_view subkey,
                                                       std::uint32_t access) override;
  void broadcast_environment_change() override;
  bool is_administrator() override { return admin; }
  OsResult<platform::ProcessOutput> run_process(std::string_view program, const std::vector<std::string>& args,
                                                std::chrono::milliseconds time_limit) override;
  OsResult<platform::ProcessOutput> run_where(std::string_view name) override;
  void write_stderr(std::string_view text) override { stderr_text.append(text); }
  std::string describe_os_error(std::uint32_t code) override;

  // Normalised key of a path: '/' as '\\', lower case, no trailing separator.
  static std::string norm(std::string_view path);

 private:
  struct Node {
    bool is_dir = false;
    std::string display;  // path as first created
    std::string content;
    std::chrono::system_clock::time_point modified{};
    std::uint32_t permissions = 0;
  };
  std::map<std::string, Node> fs_;  // by norm(path)
  std::mutex reads_mutex_;
  // norm() of the path made full against `cwd`, with links followed.
  std::string resolved_key(std::string_view path) const;
  // norm() of where the links at a path lead.
  std::string followed(std::string key) const;
  // Counts one change to files; false once the program is killed.
  bool alive();

  struct RegKeyData {
    std::map<std::string, std::pair<std::string, platform::RegValue>> values;  // lower name -> (name, value)
  };
  std::map<std::string, RegKeyData> reg_;  // "hkcu\\..." lower
  friend class FakeRegKey;
  static std::string reg_id(platform::RegRoot root, std::string_view key);
};

}  // namespace tarnix::testing
