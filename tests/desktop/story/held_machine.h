// The machine of the desk's real-window tests whose java is held: two JDKs
// without a release file, so that every probe runs their java.exe, which
// waits until the test lets it go. A held java names the FIFO it waits on by
// writing its path as a line to the FIFO of holds, which the test keeps open
// for reading and writing (so a java never waits to say that it is held, and
// the FIFO never reads as ended); the java then waits until the test has
// opened its own FIFO for writing and closed it again.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/desktop/support/text_files.h"

namespace tarnix::testing {

struct HeldMachine {
  std::filesystem::path root;
  std::string slow;        // jdks/slow-21, configured as "slow"
  std::string other;       // a second held JDK, 17.0.9, configured nowhere
  int holds = -1;          // the FIFO of holds, open for reading and writing
  std::string holds_read;  // what came on it and was not taken yet

  // Makes the machine in a new folder named from `name_template` (mkdtemp's
  // form), the second JDK at jdks/`other_name`, both linked to `launcher`.
  void seed(std::string name_template, const std::string& launcher, const std::string& other_name) {
    root = mkdtemp(name_template.data());
    const std::filesystem::path fifo = root / "holds";
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    holds = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (holds < 0) throw std::runtime_error("the FIFO of holds could not be opened");
    slow = (root / "jdks/slow-21").string();
    other = (root / "jdks" / other_name).string();
    held_jdk(slow, launcher, "21.0.1");
    held_jdk(other, launcher, "17.0.9");
    using nlohmann::json;
    write_file(root / "config/tarnix/config.json",
               json{{"current", nullptr},
                    {"versions", {{"slow", {{"path", slow}, {"detected_version", "21.0.1"}, {"vendor", nullptr}}}}}}
                   .dump(2));
    write_file(root / "registry.json", json{{"keys", {{"HKCU\\Environment", json::object()}}}}.dump(2));
    std::filesystem::create_directories(root / "cwd");
    std::filesystem::create_directories(root / "bin");
  }

  // The desk's environment on display `display`: everything below the root,
  // and no java on its own search path.
  std::map<std::string, std::string> environment(const std::string& display) const {
    return {
        {"DISPLAY", display},
        {"HOME", root.string()},
        {"PATH", (root / "bin").string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_STATE_HOME", (root / "state").string()},
        {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
        {"TARNIX_REGISTRY_FILE", (root / "registry.json").string()},
        {"GDK_BACKEND", "x11"},
        {"NO_AT_BRIDGE", "1"},
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    };
  }

  // The FIFO that the next held java waits on, once it has named it; empty
  // when `driver_end` (the driver's pidfd) became readable first, or when
  // `guard` passed (a guard against a run that hangs, not a measure).
  std::string next_held_fifo(int driver_end, std::chrono::milliseconds guard) {
    for (;;) {
      const std::size_t end = holds_read.find('\n');
      if (end != std::string::npos) {
        std::string fifo = holds_read.substr(0, end);
        holds_read.erase(0, end + 1);
        return fifo;
      }
      pollfd ready[2] = {{holds, POLLIN, 0}, {driver_end, POLLIN, 0}};
      const int rc = poll(ready, 2, static_cast<int>(guard.count()));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0 || !(ready[0].revents & POLLIN)) return {};
      char buffer[4096];
      const ssize_t n = read(holds, buffer, sizeof buffer);
      if (n <= 0) return {};
      holds_read.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  void held_jdk(const std::string& folder, const std::string& launcher, const std::string& version) {
    std::filesystem::create_directories(folder + "/bin");
    std::filesystem::create_symlink(launcher, folder + "/bin/java.exe");
    std::filesystem::create_symlink(launcher, folder + "/bin/javac.exe");
    write_file(folder + "/bin/java.exe.stderr", "openjdk version \"" + version + "\" 2023-10-17 LTS\n");
    write_file(folder + "/bin/javac.exe.stdout", "javac " + version + "\n");
    write_file(folder + "/bin/java.exe.hold", (root / "holds").string());
  }
};

}  // namespace tarnix::testing
