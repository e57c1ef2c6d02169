// Times programs side by side: every round runs each command once (in an
// order that alternates between rounds), after a few warm-up rounds, and the
// result is the median time of each command and, for the first command, the
// median of its per-round ratio to each of the others. Running the commands
// interleaved makes the ratios robust against a machine whose load changes
// during the run.
//
//   round_robin [--rounds N] [--warmup N] --cmd NAME [--prepare SHELL] [--] WORD... ;
//               --cmd NAME ... ;
//
// A command's words end at a lone ";" (or at the end). Leading words of the
// form NAME=VALUE set the child's environment. A --prepare command runs
// through /bin/sh before each run of its command, untimed (to restore a
// fixture, say). Every command's output goes to /dev/null; a command that
// fails stops the run.
//
// Output, one line per command: NAME<TAB>median milliseconds<TAB>ratio, where
// ratio is the first command's time over this one (empty for the first).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string name;
  std::string prepare;
  std::vector<std::string> env;
  std::vector<std::string> argv;
  std::vector<double> ms;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "round_robin: %s\n", why);
  std::exit(2);
}

int run_shell(const std::string& line) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {}
  return status;
}

// Runs one command with its output discarded; returns the wall time in ms.
double run_once(const Command& c) {
  if (!c.prepare.empty() && run_shell(c.prepare) != 0) {
    std::fprintf(stderr, "round_robin: preparing %s failed: %s\n", c.name.c_str(), c.prepare.c_str());
    std::exit(1);
  }
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& set : c.env) {
      if (entry.compare(0, set.find('=') + 1, set, 0, set.find('=') + 1) == 0) replaced = true;
    }
    if (!replaced) env_store.push_back(entry);
  }
  for (const auto& set : c.env) env_store.push_back(set);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const auto& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  if (err != 0) {
    std::fprintf(stderr, "round_robin: cannot start %s: %s\n", argv[0], std::strerror(err));
    std::exit(1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {}
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "round_robin: %s failed (status %d)\n", c.name.c_str(), status);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 50, warmup = 5;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (a == "--warmup" && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (a == "--cmd" && i + 1 < argc) {
      Command c;
      c.name = argv[++i];
      if (i + 2 < argc && std::string(argv[i + 1]) == "--prepare") {
        c.prepare = argv[i + 2];
        i += 2;
      }
      if (i + 1 < argc && std::string(argv[i + 1]) == "--") ++i;
      while (i + 1 < argc && std::string(argv[i + 1]) != ";") {
        std::string w = argv[++i];
        const auto eq = w.find('=');
        if (c.argv.empty() && eq != std::string::npos && eq > 0 && w.find('/') > eq) {
          c.env.push_back(w);
        } else {
          c.argv.push_back(w);
        }
      }
      if (i + 1 < argc) ++i;  // the ";"
      if (c.argv.empty()) usage("a command needs a program");
      commands.push_back(std::move(c));
    } else {
      usage(("unknown argument " + a).c_str());
    }
  }
  if (commands.empty() || rounds < 1) usage("nothing to run");

  const std::size_t n = commands.size();
  for (int r = -warmup; r < rounds; ++r) {
    for (std::size_t k = 0; k < n; ++k) {
      // Forward order on even rounds, backward on odd ones.
      const std::size_t idx = (r & 1) ? n - 1 - k : k;
      const double t = run_once(commands[idx]);
      if (r >= 0) commands[idx].ms.push_back(t);
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    std::printf("%s\t%.3f\t", commands[i].name.c_str(), median(commands[i].ms));
    if (i > 0) {
      std::vector<double> ratios;
      for (int r = 0; r < rounds; ++r) ratios.push_back(commands[0].ms[r] / commands[i].ms[r]);
      std::printf("%.2f", median(ratios));
    }
    std::printf("\n");
  }
  return 0;
}
