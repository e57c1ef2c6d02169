// Child processes through the native platform, with the fake launcher.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/platform.h"
#include "tests/core/fixture_paths.h"
#include "tests/fixtures/gate.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace tarnix {
namespace {

namespace fs = std::filesystem;
using testing::install_launcher;
using testing::TempDir;

int own_process_id() {
#ifdef _WIN32
  return static_cast<int>(GetCurrentProcessId());
#else
  return static_cast<int>(getpid());
#endif
}

platform::ProcessOutput run(const std::string& program, const std::vector<std::string>& args) {
  auto r = platform::native().run_process(program, args);
  EXPECT_TRUE(r) << program << ": " << (r ? "" : r.error().description);
  return r ? *r : platform::ProcessOutput{};
}

TEST(Process, CapturesBothStreamsAndTheExitCode) {
  TempDir tmp;
  const fs::path exe = tmp.path() / "folder with spaces" / "bin" / "java.exe";
  install_launcher(exe, "to stderr\r\n", "to stdout\n", 7);
  auto out = run(exe.string(), {"-version"});
  EXPECT_EQ(out.err, "to stderr\r\n");
  EXPECT_EQ(out.out, "to stdout\n");
  EXPECT_EQ(out.exit_code, 7);
}

TEST(Process, LargeOutputOnBothStreamsDoesNotDeadlock) {
  constexpr std::size_t kBytes = 4 * 1024 * 1024;
  auto out = run(testing::fake_launcher_path(), {"--flood", std::to_string(kBytes)});
  EXPECT_EQ(out.out.size(), kBytes);
  EXPECT_EQ(out.err.size(), kBytes);
  EXPECT_EQ(out.out.find_first_not_of('o'), std::string::npos);
  EXPECT_EQ(out.err.find_first_not_of('e'), std::string::npos);
  EXPECT_EQ(out.exit_code, 0);
}

// A program that starts another one sharing its output streams and then
// ends: the run ends with it and has all it wrote, while the program it left
// behind still holds the streams open. That one goes on only when the test
// lets it, after the run: a run that waited for it would never end.
TEST(Process, RunEndsWithTheProgramNotWithWhatItLeftRunning) {
  const std::string gate = "tarnix-linger-" + std::to_string(own_process_id());
  auto release = testing::Gate::create(gate + "-release");
  auto ended = testing::Gate::create(gate + "-ended");
  ASSERT_TRUE(release && ended);
  auto out = run(testing::fake_launcher_path(), {"--linger", gate});
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(out.out, lines);
  EXPECT_EQ(out.err, "openjdk version \"17.0.1\"\n");
  EXPECT_EQ(out.exit_code, 3);
  EXPECT_FALSE(ended->posted()) << "the program left running ended before it was let go";

  release->post();
  EXPECT_TRUE(ended->wait()) << "the program left running never ended";
}

bool process_is_running(int pid) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
#else
  return ::kill(pid, 0) == 0;
#endif
}

// A program that never ends is ended at the time limit, and its run fails:
// what it printed before is not taken for an answer.
TEST(Process, ProgramStillRunningAtTheTimeLimitIsEndedAndTheRunFails) {
  TempDir tmp;
  const fs::path pid_file = tmp.path() / "pid";
  auto r = platform::native().run_process(testing::fake_launcher_path(), {"--hang", pid_file.string()},
                                          std::chrono::milliseconds(100));
  ASSERT_FALSE(r) << "a run that never ends gave output: " << r->out;
  EXPECT_FALSE(r.error().description.empty());
  // When it got as far as telling its process id, that process is gone.
  if (fs::exists(pid_file)) {
    std::ifstream in(pid_file);
    int pid = 0;
    in >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(process_is_running(pid)) << "process " << pid << " still runs";
  }
}

TEST(Process, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {
      "-version",
      "two words",
      "",
      "say \"hi\"",
      "trailing\\",
      "\\\\server\\share\\",
      "mixed \\\" end\\\\",
      "tab\there",
      "gr\xC3\xB6\xC3\x9F"
      "e",
      "*?",
      "%PATH%",
  };
  std::vector<std::string> with_mode = {"--args"};
  with_mode.insert(with_mode.end(), args.begin(), args.end());
  auto out = run(testing::fake_launcher_path(), with_mode);
  std::vector<std::string> got;
  std::size_t start = 0;
  for (std::size_t nul; (nul = out.out.find('\0', start)) != std::string::npos; start = nul + 1) {
    got.push_back(out.out.substr(start, nul - start));
  }
  EXPECT_EQ(got, args);
}

TEST(Process, StandardInputIsEmpty) {
  auto out = run(testing::fake_launcher_path(), {"--stdin"});
  EXPECT_EQ(out.out, "0");
}

TEST(Process, ProgramThatCannotBeStartedIsAnError) {
  TempDir tmp;
  auto r = platform::native().run_process((tmp.path() / "missing.exe").string(), {"-version"});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().description.find("(os error "), std::string::npos) << r.error().description;

  auto dir = platform::native().run_process(tmp.str(), {"-version"});
  EXPECT_FALSE(dir) << "a folder is no program";
}

// The program is named explicitly: a path with a space never resolves to a
// program named by its first word.
TEST(Process, PathWithSpaceRunsTheNamedProgram) {
  TempDir tmp;
  install_launcher(tmp.path() / "Program Files" / "bin" / "java.exe", "right");
  install_launcher(tmp.path() / "Program.exe", "wrong");
  install_launcher(tmp.path() / "Program", "wrong");
  auto out = run((tmp.path() / "Program Files" / "bin" / "java.exe").string(), {"-version"});
  EXPECT_EQ(out.err, "right");
}

#ifndef _WIN32
TEST(Process, BackslashesInTheProgramPathAreSeparators) {
  TempDir tmp;
  install_launcher(tmp.path() / "bin" / "java.exe", "ran");
  std::string path = tmp.str() + "\\bin\\java.exe";
  EXPECT_EQ(run(path, {}).err, "ran");
}

class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(Where, SearchesPathForEveryMatch) {
  TempDir tmp;
  const fs::path a = tmp.path() / "a", b = tmp.path() / "b dir", c = tmp.path() / "c", d = tmp.path() / "d";
  install_launcher(a / "tarnixprobe", "");
  install_launcher(b / "tarnixprobe", "");
  testing::write_text(c / "tarnixprobe", "not executable");
  fs::create_directories(d / "tarnixprobe");  // a folder is no match
  ScopedPath path(a.string() + ":" + c.string() + "::" + d.string() + ":" + b.string() + "/");

  auto found = platform::native().run_where("tarnixprobe");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->exit_code, 0);
  EXPECT_EQ(found->out, (a / "tarnixprobe").string() + "\n" + (b / "tarnixprobe").string() + "\n");

  auto none = platform::native().run_where("tarnix-no-such-program");
  ASSERT_TRUE(none);
  EXPECT_NE(none->exit_code, 0);
  EXPECT_EQ(none->out, "");
}
#endif

}  // namespace
}  // namespace tarnix
