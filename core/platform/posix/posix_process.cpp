// Child processes on the POSIX stand-in, and its stand-in for `where`.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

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

int make_pipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  *p.read.put() = fds[0];
  *p.write.put() = fds[1];
  return 0;
}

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

// Reads both pipes side by side until both reach their end.
int drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char buf[65536];
  while (open_count > 0) {
    int r = ::poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --open_count;
      }
    }
  }
  return 0;
}

int wait_exit_code(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

OsResult<ProcessOutput> PosixPlatform::run_process(std::string_view program, const std::vector<std::string>& args) {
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
  if (e != 0) return unexpected(os_error_from_errno(e));

  pid_t pid = 0;
  e = ::posix_spawn(&pid, exe.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (e != 0) return unexpected(os_error_from_errno(e));
  out_pipe.write.reset();
  err_pipe.write.reset();

  ProcessOutput result;
  int drain_error = drain(out_pipe.read.get(), err_pipe.read.get(), result.out, result.err);
  out_pipe.read.reset();
  err_pipe.read.reset();
  result.exit_code = wait_exit_code(pid);
  if (drain_error != 0) return unexpected(os_error_from_errno(drain_error));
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
