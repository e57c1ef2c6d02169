// Busy states are on the screen while a command runs: in the real desk under
// a virtual X server, with JDKs whose java.exe waits until this test lets it
// go (it says so on a FIFO that the test reads, then reads a FIFO of its own
// that the test opens and closes).
//
// Each screen's script first sends a command that changes nothing on the page
// and waits for a second held java, of another JDK (the screen as it was),
// then notes where its busy control is, then does what the user does, which
// waits for the first (the screen while the command runs). The window stays
// live while a command runs: the test takes a screenshot at the first hold
// and, at the second, screenshots until the busy control's region differs
// from the first (or the run's guard ends), and only then lets java go.
//
// Exits with 77 (skipped) when the desk embeds a page without the screens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/desktop/story/held_machine.h"
#include "tests/desktop/support/child_process.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using tarnix::testing::env_or;
using tarnix::testing::read_file;
using tarnix::testing::spawn;
using tarnix::testing::wait_for;
using tarnix::testing::write_file;

constexpr int kSkipped = 77;
const std::vector<std::string> kScreens = {"busy_verify", "busy_scan", "busy_probe"};

// A screenshot taken while a java was held.
struct Shot {
  bool still;  // held by the command that changes nothing
  fs::path file;
};

struct Run {
  tarnix::testing::HeldMachine machine;  // "still" is its other JDK
  tarnix::testing::Xvfb xvfb;
  std::string setup_error;
  std::mutex output_mutex;
  std::condition_variable output_grew;
  std::string output;  // the driver's lines, under output_mutex while it runs
  int status = -1;
  json window;
  std::map<std::string, json> results;  // script -> its driver line
  std::vector<Shot> shots;              // one per hold, in order
  bool placeholder = false;
};

Run run;

// The desk's environment: the machine's, with "slow" as the process
// JAVA_HOME (which a scan reads); "still" is known to nothing, for the
// commands that change nothing on the page.
std::map<std::string, std::string> environment() {
  auto env = run.machine.environment(run.xvfb.display);
  env["JAVA_HOME"] = run.machine.slow;
  return env;
}

// The writing end of the FIFO that the next held java waits on, and whether
// it is the still JDK's; -1 when the driver ended first (its status is then
// taken) or the guard passed.
int wait_for_hold(pid_t driver, int driver_end, bool& still) {
  const std::string fifo = run.machine.next_held_fifo(driver_end, std::chrono::minutes(4));
  if (fifo.empty()) {
    int status = 0;
    if (waitpid(driver, &status, WNOHANG) == driver) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return -1;
  }
  still = fifo.rfind(run.machine.other + "/", 0) == 0;
  // The java opens it for reading right after naming it.
  return open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
}

bool screenshot(const fs::path& file) {
  pid_t pid = spawn({"import", "-window", "root", file.string()}, {{"DISPLAY", run.xvfb.display}}, -1);
  return pid > 0 && wait_for(pid, 60) == 0;
}

// The region `rect` (page pixels) of the window as ImageMagick names it.
std::string region_of(const json& rect) {
  const int x = run.window.value("x", 0) + rect.value("x", 0);
  const int y = run.window.value("y", 0) + rect.value("y", 0);
  return "[" + std::to_string(rect.value("width", 0)) + "x" + std::to_string(rect.value("height", 0)) + "+" +
         std::to_string(x) + "+" + std::to_string(y) + "]";
}

// How many pixels of `region` differ between two screenshots; -1 when they
// could not be compared.
long differing_pixels(const fs::path& a, const fs::path& b, const std::string& region) {
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return -1;
  pid_t pid =
      spawn({"compare", "-metric", "AE", a.string() + region, b.string() + region, "null:"}, {}, -1, err_pipe[1]);
  close(err_pipe[1]);
  std::string metric = tarnix::testing::read_all(err_pipe[0], 60);
  close(err_pipe[0]);
  const int status = wait_for(pid, 60);
  if (status != 0 && status != 1) return -1;
  return std::atol(metric.c_str());
}

// The driver's n-th line of the given kind ("window", "note"), once it has
// printed it; null when the driver ended first or the guard passed.
json driver_line(const std::string& kind, std::size_t n) {
  std::unique_lock<std::mutex> lock(run.output_mutex);
  json found;
  run.output_grew.wait_for(lock, std::chrono::minutes(4), [&] {
    std::istringstream lines(run.output);
    std::size_t seen = 0;
    for (std::string line; std::getline(lines, line);) {
      json parsed = json::parse(line, nullptr, false);
      if (parsed.is_object() && parsed.contains(kind) && seen++ == n) {
        found = parsed[kind];
        return true;
      }
    }
    return run.output.find("\n{\"done\"") != std::string::npos;
  });
  return found;
}

void run_desk() {
  const std::string driver = env_or("TARNIX_DESK_DRIVER", "tarnix_desk_driver");
  const fs::path scripts = env_or("TARNIX_STORY_SCRIPTS", "scripts");
  run.machine.seed("/tmp/tarnix-busy-XXXXXX", env_or("TARNIX_STORY_LAUNCHER", "tarnix_story_fake_launcher"),
                   "still-17");
  fs::current_path(run.machine.root / "cwd");
  if (!run.xvfb.start()) {
    run.setup_error = "Xvfb could not be started";
    return;
  }
  const std::string prelude = read_file(scripts / "helpers.js") + "\nconst SLOW = " + json(run.machine.slow).dump() +
                              ";\nconst STILL = " + json(run.machine.other).dump() + ";\n";
  std::vector<std::string> argv = {driver, "--timeout", "400"};
  for (const std::string& screen : {std::string("page"), kScreens[0], kScreens[1], kScreens[2]}) {
    fs::path file = run.machine.root / "scripts" / (screen + ".js");
    write_file(file, prelude + read_file(scripts / (screen + ".js")));
    argv.push_back(file.string());
  }
  int out_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = spawn(argv, environment(), out_pipe[1]);
  close(out_pipe[1]);
  if (pid <= 0) {
    close(out_pipe[0]);
    run.setup_error = "the driver could not be started: " + driver;
    return;
  }
  // The driver's lines are read on the side; they are few. Its end is
  // marked, so that a wait for a line that never comes ends with it.
  std::thread reader([fd = out_pipe[0]] {
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      std::lock_guard<std::mutex> lock(run.output_mutex);
      run.output.append(buffer, static_cast<std::size_t>(n));
      run.output_grew.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(run.output_mutex);
    run.output += "\n{\"done\":true}\n";
    run.output_grew.notify_all();
  });
  // Every hold until the driver ends: a screenshot, then the java goes on.
  const int driver_end = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (driver_end < 0) throw std::runtime_error("pidfd_open failed");
  std::size_t stills = 0;
  fs::path before;  // the last still shot, until the slow one after it
  for (std::size_t i = 0;; ++i) {
    bool still = false;
    int fd = wait_for_hold(pid, driver_end, still);
    if (fd < 0) break;
    fs::path shot = run.machine.root / ("hold-" + std::to_string(i) + (still ? "-still" : "-slow") + ".png");
    bool taken = screenshot(shot);
    if (!still && !before.empty()) {
      // The screen's busy control, as its script noted it after the still
      // hold: shot again until it shows the command running.
      if (run.window.is_null()) run.window = driver_line("window", 0);
      const json rect = driver_line("note", stills - 1).value("rect", json::object());
      const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (taken && differing_pixels(before, shot, region_of(rect)) == 0 &&
             std::chrono::steady_clock::now() < guard) {
        taken = screenshot(shot);
      }
      before.clear();
    }
    (void)!write(fd, "go", 2);
    close(fd);  // the held java reads to its end and goes on
    if (taken) {
      run.shots.push_back({still, shot});
      if (still) {
        ++stills;
        before = shot;
      }
    }
  }
  close(driver_end);
  // Should the driver have ended while a java was held, that java goes on.
  for (const std::string& folder : {run.machine.slow, run.machine.other}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "bin", error)) {
      if (entry.path().filename().string().rfind("java.exe.hold.", 0) != 0) continue;
      int fd = open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    }
  }
  if (run.status == -1) run.status = wait_for(pid, 300);
  reader.join();

  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    json parsed = json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) continue;
    if (parsed.contains("window")) run.window = parsed["window"];
    if (parsed.contains("script")) {
      const std::string step = fs::path(parsed["script"].get<std::string>()).stem();
      run.results[step] = parsed;
      if (step == "page" && parsed.value("ok", false) && !parsed["value"].value("real", true)) run.placeholder = true;
    }
  }
}

class DeskBusy : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run.setup_error.empty()) << run.setup_error; }

  static json value_of(const std::string& script) {
    auto it = run.results.find(script);
    if (it == run.results.end()) {
      ADD_FAILURE() << script << " gave no result; driver status " << run.status << ", output:\n" << run.output;
      return nullptr;
    }
    EXPECT_TRUE(it->second.value("ok", false)) << it->second.dump();
    return it->second.value("value", json());
  }

  // The number of pixels of the region `rect` (page pixels) that differ
  // between the screen as it was (the screen's held "still") and the screen
  // while its command ran (the first held "slow" after it).
  static long differing_pixels(const std::string& screen, const json& rect) {
    std::size_t index = 0;
    while (index < kScreens.size() && kScreens[index] != screen) ++index;
    const Shot* before = nullptr;
    const Shot* during = nullptr;
    std::size_t stills = 0;
    for (const Shot& shot : run.shots) {
      if (shot.still && stills++ == index) {
        before = &shot;
      } else if (before && !shot.still && !during) {
        during = &shot;
      }
    }
    if (!before || !during) {
      ADD_FAILURE() << "no screenshots for " << screen << "; output:\n" << run.output;
      return -1;
    }
    const long differing = ::differing_pixels(before->file, during->file, region_of(rect));
    EXPECT_GE(differing, 0) << "the screenshots could not be compared";
    return differing;
  }
};

TEST_F(DeskBusy, EveryScreenRanAndEveryHoldWasTaken) {
  EXPECT_EQ(run.status, 0) << run.output;
  std::size_t stills = 0;
  for (const Shot& shot : run.shots) stills += shot.still;
  EXPECT_EQ(stills, kScreens.size()) << run.output;
}

TEST_F(DeskBusy, VerifyShowsTheRowsSpinnersWhileItRuns) {
  json v = value_of("busy_verify");
  ASSERT_TRUE(v.is_object());
  EXPECT_GT(differing_pixels("busy_verify", v["rect"]), 0) << "the row looked the same while Verify ran";
  // Then the result as before, and the row at rest.
  EXPECT_NE(v.value("verify", std::string()).find("openjdk version \"21.0.1\""), std::string::npos) << v.dump();
  EXPECT_EQ(v["spinners"], 0);
}

TEST_F(DeskBusy, ScanReadsScanningWhileItRuns) {
  json v = value_of("busy_scan");
  ASSERT_TRUE(v.is_object());
  EXPECT_GT(differing_pixels("busy_scan", v["rect"]), 0) << "Scan Now looked the same while the scan ran";
  EXPECT_EQ(v["line"], "Found 1 JDK (0 new)");
  EXPECT_EQ(v["button"], "Scan Now");
}

TEST_F(DeskBusy, TheAddDialogReadsProbingWhileItProbes) {
  json v = value_of("busy_probe");
  ASSERT_TRUE(v.is_object());
  EXPECT_GT(differing_pixels("busy_probe", v["rect"]), 0) << "the dialog looked the same while the probe ran";
  EXPECT_NE(v.value("info", std::string()).find("21.0.1"), std::string::npos) << v.dump();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  signal(SIGPIPE, SIG_IGN);  // a held java that went away is no reason to end
  const fs::path start = fs::current_path();
  try {
    run_desk();
  } catch (const std::exception& error) {
    run.setup_error = std::string("the desk could not be set up: ") + error.what();
  }
  run.xvfb.stop();
  fs::current_path(start);
  if (run.placeholder) {
    std::cout << "SKIPPED: the desk embeds a page without the screens (the placeholder page?); build desktop/ui "
                 "(npm ci && npm run build) and configure with -DTARNIX_PAGE_DIR=<desktop/ui/dist>\n";
    fs::remove_all(run.machine.root);
    return kSkipped;
  }
  int result = RUN_ALL_TESTS();
  if (result == 0) {
    fs::remove_all(run.machine.root);
  } else if (!run.machine.root.empty()) {
    std::cout << "the run's machine and screenshots are kept for a look: " << run.machine.root << "\n";
  }
  return result;
}
