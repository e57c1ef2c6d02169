// The window stays live while a command runs: in the real desk under a
// virtual X server, with JDKs whose java.exe waits until this test lets it go
// (it says so on a FIFO that the test reads, then reads a FIFO of its own
// that the test opens and closes).
//
// While a Verify's java is held, the window answers the window manager's
// ping, and a list asked for after the Verify is answered after it. A reload
// while a Verify's java is held drops the add that waited behind it. While an
// add's java is held the test closes the window as a window manager does:
// the window goes, the program ends only once the add has returned, and
// config.json holds the new JDK, whole. The tests run in this order, on one
// run of the desk.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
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
#include <functional>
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

// A guard against a run that hangs, never a measure.
constexpr auto kGuard = std::chrono::minutes(2);

// The X server as a window manager sees it: the pings it sends a window and
// their answers, its closing of a window, and the window's end.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) return;
    root_ = DefaultRootWindow(display_);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // A window's answer to a ping goes to the root, to whoever watches its
    // children; so does the news of a window destroyed.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~WindowManager() {
    if (display_) XCloseDisplay(display_);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ok() const { return display_ != nullptr; }

  // Pings `window` and waits for its answer: false when none came in time.
  bool ping(Window window) {
    const long stamp = ++stamps_;
    send(window, ping_, stamp);
    return wait_for_event([&](const XEvent& e) {
      return e.type == ClientMessage && e.xclient.message_type == protocols_ &&
             static_cast<Atom>(e.xclient.data.l[0]) == ping_ && e.xclient.data.l[1] == stamp;
    });
  }

  // Asks `window` to close, as the close button of its frame does, and waits
  // until it is destroyed: false when it was not in time.
  bool close(Window window) {
    send(window, delete_, CurrentTime);
    return wait_for_event(
        [&](const XEvent& e) { return e.type == DestroyNotify && e.xdestroywindow.window == window; });
  }

 private:
  void send(Window window, Atom protocol, long stamp) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  bool wait_for_event(const std::function<bool(const XEvent&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (wanted(event)) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
  }

  Display* display_;
  Window root_ = 0;
  Atom protocols_ = 0, ping_ = 0, delete_ = 0;
  long stamps_ = 1000;
};

struct Run {
  tarnix::testing::HeldMachine machine;  // its other JDK is the one to be added
  tarnix::testing::Xvfb xvfb;
  pid_t driver = -1;
  int driver_end = -1;  // its pidfd
  std::mutex output_mutex;
  std::condition_variable output_grew;
  std::string output;  // the driver's lines, under output_mutex
  bool output_done = false;
};

Run run;

std::map<std::string, std::string> environment() { return run.machine.environment(run.xvfb.display); }

// The writing end of the FIFO on which the next held java waits, once it has
// named it; -1 when the driver ended first or the guard passed.
int next_hold() {
  const std::string fifo =
      run.machine.next_held_fifo(run.driver_end, std::chrono::duration_cast<std::chrono::milliseconds>(kGuard));
  return fifo.empty() ? -1 : open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
}

// Lets the held java go on; false when it was not held any more (the desk's
// time limit for a program had ended it).
bool release(int hold) {
  const bool held = write(hold, "go", 2) == 2;
  close(hold);  // the held java reads to its end and goes on
  return held;
}

bool driver_running() {
  pollfd ended{run.driver_end, POLLIN, 0};
  return poll(&ended, 1, 0) == 0;
}

// The driver's first line holding `key` (and for which `also` holds), once
// printed; null when the driver ended first or the guard passed.
json driver_line(const std::string& key, const std::function<bool(const json&)>& also = {}) {
  std::unique_lock<std::mutex> lock(run.output_mutex);
  json found;
  run.output_grew.wait_for(lock, kGuard, [&] {
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      json parsed = json::parse(line, nullptr, false);
      if (parsed.is_object() && parsed.contains(key) && (!also || also(parsed))) {
        found = parsed;
        return true;
      }
    }
    return run.output_done;
  });
  return found;
}

class DeskLive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signal(SIGPIPE, SIG_IGN);
    run.machine.seed("/tmp/tarnix-live-XXXXXX", env_or("TARNIX_STORY_LAUNCHER", "tarnix_story_fake_launcher"),
                     "slow-17");
    fs::current_path(run.machine.root / "cwd");
    ASSERT_TRUE(run.xvfb.start()) << "Xvfb could not be started";
    const fs::path scripts = env_or("TARNIX_STORY_SCRIPTS", "scripts");
    std::vector<std::string> argv = {env_or("TARNIX_DESK_DRIVER", "tarnix_desk_driver"), "--timeout", "400"};
    for (const char* step : {"live_order", "live_reload", "--wait-load", "live_close"}) {
      if (step[0] == '-') {
        argv.push_back(step);
        continue;
      }
      const fs::path file = run.machine.root / "scripts" / (std::string(step) + ".js");
      write_file(file, "const SLOW2 = " + json(run.machine.other).dump() + ";\n" +
                           read_file(scripts / (std::string(step) + ".js")));
      argv.push_back(file.string());
    }
    int out_pipe[2];
    ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
    run.driver = spawn(argv, environment(), out_pipe[1]);
    close(out_pipe[1]);
    ASSERT_GT(run.driver, 0) << "the driver could not be started";
    run.driver_end = static_cast<int>(syscall(SYS_pidfd_open, run.driver, 0));
    ASSERT_GE(run.driver_end, 0);
    std::thread([fd = out_pipe[0]] {
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        std::lock_guard<std::mutex> lock(run.output_mutex);
        run.output.append(buffer, static_cast<std::size_t>(n));
        run.output_grew.notify_all();
      }
      close(fd);
      std::lock_guard<std::mutex> lock(run.output_mutex);
      run.output_done = true;
      run.output_grew.notify_all();
    }).detach();
  }

  static void TearDownTestSuite() {
    if (run.driver > 0 && driver_running()) kill(run.driver, SIGKILL);
    if (run.driver > 0) wait_for(run.driver, 60);
    if (run.driver_end >= 0) close(run.driver_end);
    run.xvfb.stop();
    if (!::testing::Test::HasFailure()) fs::remove_all(run.machine.root);
  }

  static Window main_window() {
    json line = driver_line("window");
    return line.is_null() ? 0 : line["window"].value("xid", 0ul);
  }
};

TEST_F(DeskLive, TheWindowAnswersWhileACommandRunsAndALaterRequestWaitsItsTurn) {
  const Window window = main_window();
  ASSERT_NE(window, 0u) << run.output;
  WindowManager wm(run.xvfb.display);
  ASSERT_TRUE(wm.ok());
  const int hold = next_hold();  // Verify's java
  ASSERT_GE(hold, 0) << "no java was held; output:\n" << run.output;
  const bool answered = wm.ping(window);
  EXPECT_TRUE(release(hold)) << "the java was not held any more: the window answered only after the command";
  EXPECT_TRUE(answered) << "the window did not answer";
  json order = driver_line("script");
  ASSERT_FALSE(order.is_null()) << run.output;
  EXPECT_EQ(order["value"], json({"verify_jdk", "list_versions"})) << order;
}

TEST_F(DeskLive, AReloadDropsWhatTheDocumentBeforeLeftWaiting) {
  const int hold = next_hold();  // the Verify's java, the add waiting behind it
  ASSERT_GE(hold, 0) << "no java was held; output:\n" << run.output;
  const json committed =
      driver_line("load", [](const json& line) { return line["load"].value("event", "") == "committed"; });
  EXPECT_FALSE(committed.is_null()) << "the page was not reloaded; output:\n" << run.output;
  EXPECT_TRUE(release(hold));
  // The add never runs: the next java held is the one of the next test,
  // and config.json never gets it (see below).
}

TEST_F(DeskLive, ClosingTheWindowWhileACommandRunsEndsTheProgramOnceItReturned) {
  const Window window = main_window();
  ASSERT_NE(window, 0u);
  WindowManager wm(run.xvfb.display);
  ASSERT_TRUE(wm.ok());
  const int hold = next_hold();  // the add's java
  ASSERT_GE(hold, 0) << "no java was held; output:\n" << run.output;
  const bool closed = wm.close(window);
  // The window is gone: the program is still there, in the add.
  const bool running = driver_running();
  EXPECT_TRUE(release(hold)) << "the java was not held any more: the window went only after the command";
  EXPECT_TRUE(closed) << "the window was not destroyed";
  EXPECT_TRUE(running) << "the program ended while the add ran";
  EXPECT_EQ(wait_for(run.driver, 120), 0) << run.output;
  run.driver = -1;
  json config = json::parse(read_file(run.machine.root / "config/tarnix/config.json"), nullptr, false);
  ASSERT_FALSE(config.is_discarded()) << "config.json is not whole";
  ASSERT_TRUE(config["versions"].contains("added")) << config.dump(2);
  EXPECT_EQ(config["versions"]["added"]["path"], run.machine.other);
  EXPECT_TRUE(config["versions"].contains("slow"));
  EXPECT_FALSE(config["versions"].contains("dropped")) << "an add of the document before the reload ran";
}

}  // namespace
