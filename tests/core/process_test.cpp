// Child processes through the native platform, with the fake launcher.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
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

// Waits until process `pid` has ended; false when `guard` passed first (a
// guard against a test that would hang, not a measure). A process that is
// gone already has ended.
bool wait_until_ended(int pid, std::chrono::seconds guard = std::chrono::seconds(60)) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(h, static_cast<DWORD>(guard.count() * 1000)) == WAIT_OBJECT_0;
  CloseHandle(h);
  return ended;
#else
  // A descriptor for the process becomes readable when it has ended, whoever
  // is to reap it.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  int r;
  while ((r = ::poll(&p, 1, static_cast<int>(guard.count() * 1000))) < 0 && errno == EINTR) {}
  ::close(fd);
  return r == 1;
#endif
}

// Ends a process that a failing test left behind.
void end_process(int pid) {
#ifdef _WIN32
  if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(h, 1);
    CloseHandle(h);
  }
#else
  ::kill(pid, SIGKILL);
#endif
}

// The process id in a file the fake launcher wrote; 0 when there is none.
int read_pid(const fs::path& file) {
  std::ifstream in(file);
  int pid = 0;
  in >> pid;
  return pid;
}

// A program that never ends is ended at the time limit together with the
// program it started, and its run fails: what it printed before is not taken
// for an answer. The limit grows from run to run until both programs got as
// far as telling their process ids, so the test takes only as long as this
// machine needs to get there.
TEST(Process, ProgramStillRunningAtTheTimeLimitIsEndedWithWhatItStartedAndTheRunFails) {
  TempDir tmp;
  for (auto limit = std::chrono::milliseconds(100); limit <= std::chrono::minutes(1); limit *= 2) {
    const std::string run_name = std::to_string(limit.count());
    const fs::path own_file = tmp.path() / ("own-" + run_name), started_file = tmp.path() / ("started-" + run_name);
    auto r = platform::native().run_process(testing::fake_launcher_path(),
                                            {"--hang-tree", own_file.string(), started_file.string()}, limit);
    ASSERT_FALSE(r) << "a run that never ends gave output: " << r->out;
    EXPECT_FALSE(r.error().description.empty());
    const int own = read_pid(own_file), started = read_pid(started_file);
    if (own == 0 || started == 0) continue;

    EXPECT_TRUE(wait_until_ended(own)) << "process " << own << " still runs";
    const bool started_ended = wait_until_ended(started);
    if (!started_ended) end_process(started);
    EXPECT_TRUE(started_ended) << "process " << started << ", which the ended program started, still runs";
    return;
  }
  FAIL() << "the program never got as far as telling its process id";
}

// A pipe whose writing end this program's children could inherit, as a
// console's or a caller's pipes are.
class InheritablePipe {
 public:
  InheritablePipe() {
#ifdef _WIN32
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    EXPECT_TRUE(CreatePipe(&read_, &write_, &sa, 0));
#else
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_ = fds[0];
    write_ = fds[1];
    ::fcntl(read_, F_SETFL, ::fcntl(read_, F_GETFL) | O_NONBLOCK);
#endif
  }
  InheritablePipe(const InheritablePipe&) = delete;
  InheritablePipe& operator=(const InheritablePipe&) = delete;
  ~InheritablePipe() {
    close_write();
#ifdef _WIN32
    CloseHandle(read_);
#else
    ::close(read_);
#endif
  }

  // The writing end's number, as a program would find it in itself.
  std::string write_end() const {
#ifdef _WIN32
    return std::to_string(reinterpret_cast<std::uintptr_t>(write_));
#else
    return std::to_string(write_);
#endif
  }

  void close_write() {
#ifdef _WIN32
    if (write_ != nullptr) CloseHandle(write_);
    write_ = nullptr;
#else
    if (write_ >= 0) ::close(write_);
    write_ = -1;
#endif
  }

  // What the pipe holds now, without waiting.
  std::string held() {
    std::string text;
    char buf[256];
#ifdef _WIN32
    DWORD available = 0, n = 0;
    while (PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(read_, buf, sizeof buf < available ? sizeof buf : available, &n, nullptr) && n > 0) {
      text.append(buf, n);
    }
#else
    ssize_t n;
    while ((n = ::read(read_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
#endif
    return text;
  }

 private:
#ifdef _WIN32
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
#else
  int read_ = -1;
  int write_ = -1;
#endif
};

// The program gets its three standard streams and no other handle of this
// one: a handle that can be inherited here is not the program's to use, and
// a program it leaves running cannot hold such a pipe open for the caller.
TEST(Process, ProgramGetsOnlyItsStandardStreams) {
  InheritablePipe pipe;
  auto out = run(testing::fake_launcher_path(), {"--write-handle", pipe.write_end()});
  EXPECT_EQ(out.exit_code, 0);
  pipe.close_write();
  EXPECT_EQ(pipe.held(), "") << "the program wrote through a handle it was not given (it said: " << out.out << ")";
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
