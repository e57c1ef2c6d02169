// Paths of the fixture programs, and temporary folders, for tests that use
// the native platform.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tarnix::testing {

// A build-tree path as the native platform sees it: under Wine the build tree
// is on drive Z:.
inline std::string native_path(std::string p) {
#ifdef _WIN32
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
#endif
  return p;
}

inline std::string fake_launcher_path() { return native_path(TARNIX_FAKE_LAUNCHER); }

inline void write_text(const std::filesystem::path& p, const std::string& content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
}

// Places the fake launcher at `exe` (a link on POSIX, a copy on Windows)
// with the texts it prints and its exit code.
inline void install_launcher(const std::filesystem::path& exe, const std::string& err_text,
                             const std::string& out_text = {}, int exit_code = 0) {
  namespace fs = std::filesystem;
  fs::create_directories(exe.parent_path());
  fs::remove(exe);
#ifdef _WIN32
  fs::copy_file(fake_launcher_path(), exe);
#else
  fs::create_symlink(fake_launcher_path(), exe);
#endif
  auto beside = [&](const char* ext) { return fs::path(exe.string() + ext); };
  if (!err_text.empty()) write_text(beside(".stderr"), err_text);
  if (!out_text.empty()) write_text(beside(".stdout"), out_text);
  if (exit_code != 0) write_text(beside(".exitcode"), std::to_string(exit_code));
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("tarnix-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tarnix::testing
