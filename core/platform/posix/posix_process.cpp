// Child processes on the POSIX stand-in, and its stand-in for `where`.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <limits>

#include "core/platform/posix/posix_platform.h"
#include "core/text/split.h"

extern char** environ;

namespace tarnix::platform {
namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int* put() { return &fd_; }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

// A pipe whose read end does not block: once the child has ended, its rest
// is read without waiting for other holders of the write end.
int make_pipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  *p.read.put() = fds[0];
  *p.write.put() = fds[1];
  const int flags = ::fcntl(fds[0], F_GETFL);
  if (flags < 0 || ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK) != 0) return errno;
  return 0;
}

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = ::posix_spawnattr_init(&a_) == 0; }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&a_);
  }
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &a_; }

 private:
  posix_spawnattr_t a_;
  bool ok_ = false;
};

class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&a_) == 0; }
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&a_);
  }
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &a_; }

 private:
  posix_spawn_file_actions_t a_;
  bool ok_ = false;
};

// A started child, the first of a process group of its own, ended and
// waited for when it goes out of scope unless it was waited for already, so
// that no path out of a run leaves it or what it started running. A child
// that has ended leaves what it started running.
class Child {
 public:
  // The exit watch is a descriptor that becomes readable when the child has
  // ended; without one (an old kernel) the exit is checked between short
  // waits.
  explicit Child(pid_t pid) : pid_(pid), exit_watch_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (!ended_) end();
  }
  int exit_watch() const { return exit_watch_.get(); }
  bool ended() const { return ended_; }
  // Whether the child has ended, without waiting.
  bool check() { return reap(WNOHANG); }
  // Kills the child with the programs it started (its process group), and
  // waits for the child.
  void end() {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);  // in case it left its group
    reap(0);
  }
  int exit_code() const {
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
  }

 private:
  bool reap(int options) {
    pid_t r;
    while ((r = ::waitpid(pid_, &status_, options)) < 0 && errno == EINTR) {}
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
      ended_ = true;
      exit_watch_.reset();
    }
    return ended_;
  }

  pid_t pid_;
  Fd exit_watch_;
  bool ended_ = false;
  int status_ = 0;
};

// How often the exit of a child is checked where no descriptor tells it.
constexpr std::chrono::milliseconds kExitCheckInterval{20};

// One read from a pipe whose read end does not block. Returns false when the
// pipe has ended (or failed) and is not to be read again.
bool read_once(int fd, std::string& sink) {
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) < 0 && errno == EINTR) {}
  if (n > 0) {
    sink.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && errno == EAGAIN;
}

// Reads both pipes side by side until the child has ended and what it wrote
// is read: once it has ended, what the pipes hold is read and the run stops,
// even when a program it started still holds them open. Returns 0, ETIMEDOUT
// when the deadline passed first (the child is left to its scope to end), or
// the errno of a failed wait.
int collect(Child& child, int out_fd, int err_fd, ProcessOutput& result,
            std::chrono::steady_clock::time_point deadline) {
  pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {child.exit_watch(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  while (!child.ended()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    auto wait = std::min(left, std::chrono::milliseconds(std::numeric_limits<int>::max()));
    if (fds[2].fd < 0) wait = std::min(wait, kExitCheckInterval);
    const int r = ::poll(fds, 3, static_cast<int>(wait.count()));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !read_once(fds[i].fd, *sinks[i])) fds[i].fd = -1;
    }
    if (fds[2].fd < 0 || fds[2].revents != 0) child.check();
  }
  // What the child wrote before it ended is in the pipes now: that much is
  // read and no more, whoever else still holds them open and writes.
  for (int i = 0; i < 2; ++i) {
    int held = 0;
    if (fds[i].fd < 0 || ::ioctl(fds[i].fd, FIONREAD, &held) != 0) continue;
    const std::size_t target = sinks[i]->size() + static_cast<std::size_t>(held);
    while (sinks[i]->size() < target) {
      const std::size_t before = sinks[i]->size();
      if (!read_once(fds[i].fd, *sinks[i]) || sinks[i]->size() == before) break;
    }
  }
  return 0;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

OsResult<ProcessOutput> PosixPlatform::run_process(std::string_view program, const std::vector<std::string>& args,
                                                   std::chrono::milliseconds time_limit) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  const std::string exe = posix_path(program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  Pipe out_pipe, err_pipe;
  if (int e = make_pipe(out_pipe)) return unexpected(os_error_from_errno(e));
  if (int e = make_pipe(err_pipe)) return unexpected(os_error_from_errno(e));

  SpawnActions actions;
  if (!actions.ok()) return unexpected(os_error_from_errno(ENOMEM));
  int e = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (e == 0) e = ::posix_spawn_file_actions_adddup2(actions.get(), out_pipe.write.get(), STDOUT_FILENO);
  if (e == 0) e = ::posix_spawn_file_actions_adddup2(actions.get(), err_pipe.write.get(), STDERR_FILENO);
  // The child gets its three streams and no other descriptor of this
  // program: an inherited pipe of the caller's would stay open as long as
  // anything the child leaves running.
  if (e == 0) e = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  if (e != 0) return unexpected(os_error_from_errno(e));
  // A process group of its own, so that what it starts can be ended with it.
  SpawnAttributes attributes;
  if (!attributes.ok()) return unexpected(os_error_from_errno(ENOMEM));
  e = ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP);
  if (e == 0) e = ::posix_spawnattr_setpgroup(attributes.get(), 0);
  if (e != 0) return unexpected(os_error_from_errno(e));

  pid_t pid = 0;
  e = ::posix_spawn(&pid, exe.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (e != 0) return unexpected(os_error_from_errno(e));
  Child child(pid);
  out_pipe.write.reset();
  err_pipe.write.reset();

  ProcessOutput result;
  if (int failed = collect(child, out_pipe.read.get(), err_pipe.read.get(), result, deadline)) {
    return unexpected(os_error_from_errno(failed));  // the child is ended on the way out
  }
  result.exit_code = child.exit_code();
  return result;
}

// Stands in for `where NAME`: every executable file called NAME in the
// folders of $PATH, one full path a line, in $PATH order; exit status 1 and a
// note on the error stream when there is none.
OsResult<ProcessOutput> PosixPlatform::run_where(std::string_view name) {
  ProcessOutput result;
  const std::string file = posix_path(name);
  const char* path_var = std::getenv("PATH");
  if (!file.empty() && file.find('/') == std::string::npos && path_var != nullptr) {
    for (std::string_view dir : text::split(path_var, ':')) {
      if (dir.empty()) continue;
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += file;
      if (is_executable_file(candidate)) result.out += candidate + "\n";
    }
  }
  if (result.out.empty()) {
    result.exit_code = 1;
    result.err = "INFO: Could not find files for the given pattern(s).\n";
  }
  return result;
}

}  // namespace tarnix::platform
