// Child processes for the desktop tests that run the real window: starting a
// program with a changed environment, waiting for it (ending it by its id when
// it takes too long), reading its output, and a virtual X server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace tarnix::testing {

inline std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Starts argv (searched on PATH) with the given environment changes, standard
// input from /dev/null, standard output into `out_fd` and standard error into
// `err_fd` (each when >= 0); returns the pid, or -1.
inline pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& changes, int out_fd,
                   int err_fd = -1) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!changes.count(entry.substr(0, entry.find('=')))) env_strings.push_back(entry);
  }
  for (const auto& [key, value] : changes) env_strings.push_back(key + "=" + value);
  std::vector<char*> envp, args;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (std::string& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for pid up to `seconds`, then ends it by its id; the exit status, or
// -1 (ended by a signal), or -2 (took too long). The wait wakes when the child
// ends (a pidfd becomes readable then), not on a timer.
inline int wait_for(pid_t pid, int seconds) {
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd ready{pidfd, POLLIN, 0};
      int rc = poll(&ready, 1, static_cast<int>(left.count()));
      if (rc > 0 || (rc < 0 && errno != EINTR)) break;
    }
    close(pidfd);
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -2;
}

// Reads fd until its end, or until it holds `lines` whole lines; the wait
// wakes when data comes, and `seconds` only guards against a hang.
inline std::string read_until(int fd, int seconds, std::size_t lines = static_cast<std::size_t>(-1)) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  while (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) < lines) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fd, POLLIN, 0};
    int rc = poll(&ready, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Reads fd to its end, for at most `seconds`.
inline std::string read_all(int fd, int seconds) { return read_until(fd, seconds); }

// A virtual X server on a free display that it picks itself.
struct Xvfb {
  pid_t pid = -1;
  std::string display;  // ":N"

  // False when the server could not be started or named no display.
  bool start() {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {}, pipe_fds[1]);
    close(pipe_fds[1]);
    if (pid <= 0) {
      close(pipe_fds[0]);
      return false;
    }
    pollfd wait_display{pipe_fds[0], POLLIN, 0};
    std::string number;
    if (poll(&wait_display, 1, 120000) == 1) {
      char c;
      while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    }
    close(pipe_fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
  }

  // Ends the server by its id; false when it had to be killed.
  bool stop() {
    if (pid <= 0) return true;
    kill(pid, SIGTERM);
    const bool ended = wait_for(pid, 60) != -2;
    pid = -1;
    return ended;
  }
};

}  // namespace tarnix::testing
