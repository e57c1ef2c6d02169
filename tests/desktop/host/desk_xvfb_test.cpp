// The real desk under a virtual X server: the window, the bridge through the
// page, the page origin, refused navigation, and a screenshot for a person.
// Needs Xvfb and ImageMagick's import; the driver and scripts come from the
// build (TARNIX_DESK_DRIVER, TARNIX_DESK_SCRIPTS, TARNIX_DESK_SCREENSHOT).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/desktop/support/child_process.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using tarnix::testing::env_or;
using tarnix::testing::read_all;
using tarnix::testing::spawn;
using tarnix::testing::wait_for;

class DeskUnderXvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(xvfb_.start()) << "Xvfb could not be started or gave no display number";

    char home_template[] = "/tmp/tarnix-desk-test-XXXXXX";
    ASSERT_NE(mkdtemp(home_template), nullptr);
    home_ = home_template;
    std::map<std::string, std::string> env = {
        {"DISPLAY", xvfb_.display},
        {"HOME", home_},
        {"XDG_CONFIG_HOME", home_ + "/config"},
        {"XDG_DATA_HOME", home_ + "/data"},
        {"XDG_CACHE_HOME", home_ + "/cache"},
        {"APPDATA", home_ + "/appdata"},
        {"GDK_BACKEND", "x11"},
        {"NO_AT_BRIDGE", "1"},
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    };

    // The desk's current folder holds the folder that drive paths name, with
    // a document, programs dressed as documents and links to a program, to
    // the document and to the folder; the default handler of
    // folders, documents and programs (as Wine registers itself for Windows
    // programs) is a script that notes what it was given.
    const std::string opened_folder = home_ + "/C:/Opened";
    fs::create_directories(opened_folder + "/jdk-21");
    std::ofstream(opened_folder + "/config.json") << "{}\n";
    for (const char* program : {"run.exe", "report.pdf.x", "notes.exe\u200b"})
      std::ofstream(opened_folder + "/" + program) << "MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0";
    std::ofstream(opened_folder + "/script.txt") << "#!/bin/sh\necho ran\n";
    fs::permissions(opened_folder + "/script.txt", fs::perms::owner_all);
    fs::create_symlink("run.exe", opened_folder + "/linked.txt");
    fs::create_symlink("config.json", opened_folder + "/linked.json");
    fs::create_directory_symlink("jdk-21", opened_folder + "/current");
    std::ofstream(opened_folder + "/launcher.desktop")
        << "[Desktop Entry]\nType=Application\nName=Launcher\nExec=/bin/true\n";
    // What the handler was given reaches the test through a FIFO that the
    // test holds open from here on, so the handler never waits for it.
    const std::string opened = home_ + "/opened";
    ASSERT_EQ(mkfifo(opened.c_str(), 0600), 0);
    opened_fd_ = open(opened.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(opened_fd_, 0);
    const std::string handler = home_ + "/open-handler";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    fs::permissions(handler, fs::perms::owner_all);
    fs::create_directories(home_ + "/data/applications");
    const std::vector<std::string> types = {
        "inode/directory",
        "application/json",
        "text/plain",
        "application/x-desktop",
        "application/x-shellscript",
        "application/x-ms-dos-executable",
        "application/x-executable",
        "application/x-pie-executable",
        "application/x-sharedlib",
    };
    std::ofstream application(home_ + "/data/applications/tarnix-test-open.desktop");
    application << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << handler
                << " %u\nNoDisplay=true\nMimeType=";
    for (const std::string& type : types) application << type << ';';
    application << '\n';
    application.close();
    fs::create_directories(home_ + "/config");
    std::ofstream defaults(home_ + "/config/mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const std::string& type : types) defaults << type << "=tarnix-test-open.desktop\n";
    defaults.close();
    const fs::path started_in = fs::current_path();
    fs::current_path(home_);

    std::string scripts = env_or("TARNIX_DESK_SCRIPTS", "");
    screenshot_ = env_or("TARNIX_DESK_SCREENSHOT", "desk-screenshot.png");
    fs::remove(screenshot_);
    int out_pipe[2];
    ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
    // The screenshot before the picker, which would cover the page.
    // Generous limits: they only end a run whose page never answers.
    pid_t driver =
        spawn({env_or("TARNIX_DESK_DRIVER", "tarnix_desk_driver"), "--timeout", "300", scripts + "/bridge.js",
               scripts + "/fetch.js", scripts + "/navigation.js", "--screenshot", screenshot_, scripts + "/picker.js"},
              env, out_pipe[1]);
    close(out_pipe[1]);
    fs::current_path(started_in);
    ASSERT_GT(driver, 0);
    std::string output = read_all(out_pipe[0], 360);
    close(out_pipe[0]);
    driver_status_ = wait_for(driver, 60);

    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line.front() != '{') continue;
      json parsed = json::parse(line, nullptr, false);
      if (parsed.is_discarded()) continue;
      if (parsed.contains("window")) window_ = parsed["window"];
      if (parsed.contains("script")) {
        std::string name = fs::path(parsed["script"].get<std::string>()).stem();
        results_[name] = parsed;
      }
      if (parsed.contains("screenshot")) screenshot_line_ = parsed;
    }
    output_ = output;
  }

  static void TearDownTestSuite() {
    if (opened_fd_ >= 0) close(opened_fd_);
    if (!xvfb_.stop()) ADD_FAILURE() << "Xvfb had to be killed";
    if (!home_.empty()) fs::remove_all(home_);
  }

  static json value_of(const std::string& script) {
    auto it = results_.find(script);
    if (it == results_.end()) return nullptr;
    EXPECT_TRUE(it->second["ok"].get<bool>()) << it->second.dump();
    return it->second.value("value", json());
  }

  static inline tarnix::testing::Xvfb xvfb_;
  static inline std::string home_;
  static inline int opened_fd_ = -1;  // the handler's notes (a FIFO)
  static inline std::string screenshot_;
  static inline int driver_status_ = -1;
  static inline json window_;
  static inline json screenshot_line_;
  static inline std::map<std::string, json> results_;
  static inline std::string output_;
};

TEST_F(DeskUnderXvfb, DriverRanEveryScript) {
  EXPECT_EQ(driver_status_, 0) << output_;
  EXPECT_EQ(results_.size(), 4u) << output_;
}

TEST_F(DeskUnderXvfb, WindowIsTheDesksMainWindow) {
  ASSERT_TRUE(window_.is_object()) << output_;
  EXPECT_EQ(window_["title"], "Tarnix Desk");
  EXPECT_EQ(window_["width"], 1100);
  EXPECT_EQ(window_["height"], 700);
  EXPECT_EQ(window_["x"], (1280 - 1100) / 2);  // centred on the screen
  EXPECT_EQ(window_["y"], (800 - 700) / 2);
  // Not resizable by its border, yet maximizable: a smallest size and no
  // largest one; the window manager offers moving, minimizing, maximizing
  // and closing, not resizing.
  const std::string hints = window_.value("hints", std::string());
  EXPECT_NE(hints.find("program specified minimum size: 900 by 580"), std::string::npos) << hints;
  EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;
  const std::string motif = "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ";
  const std::size_t at = hints.find(motif);
  ASSERT_NE(at, std::string::npos) << hints;
  std::istringstream fields(hints.substr(at + motif.size()));
  unsigned long flags = 0, functions = 0, decorations = 0;
  char comma = 0;
  fields >> std::hex >> flags >> comma >> functions >> comma >> decorations;
  EXPECT_EQ(flags & 0x3, 0x3u) << hints;                       // functions and decorations given
  EXPECT_EQ(functions, 0x4u | 0x8u | 0x10u | 0x20u) << hints;  // move, minimize, maximize, close; no resize
  EXPECT_EQ(decorations & 0x4u, 0u) << hints;                  // no resize handles
  EXPECT_NE(decorations & 0x40u, 0u) << hints;                 // the maximize button
  EXPECT_EQ(window_["decorated"], true);
  EXPECT_EQ(window_["deletable"], true);
  EXPECT_EQ(window_["icon"], json({{"width", 32}, {"height", 32}}));
  EXPECT_EQ(window_["uri"], "tarnix://localhost/index.html");
}

TEST_F(DeskUnderXvfb, CommandsGoThroughTheBridge) {
  json v = value_of("bridge");
  ASSERT_TRUE(v.is_object()) << output_;
  EXPECT_EQ(v["title"], "Tarnix Desk");
  EXPECT_EQ(v["suggested"], json({{"ok", true}, {"value", "java21"}}));
  const std::string missing = "invalid args `alias` for command `use_jdk`: command use_jdk missing required key alias";
  EXPECT_EQ(v["missingArgument"], json({{"ok", false}, {"error", missing}}));
  EXPECT_EQ(v["defaultArguments"], json({{"ok", false}, {"error", missing}}));
  EXPECT_EQ(v["unknown"], json({{"ok", false}, {"error", "Command no_such_command not found"}}));
  EXPECT_EQ(v["order"],
            json({"Command order_first not found", "Command order_second not found", "Command order_third not found"}));
  const json env_order = {"java_home",    "java_home_valid",     "current_alias",
                          "java_in_path", "java_version_output", "is_elevated"};
  EXPECT_EQ(v["envKeys"], json({env_order, env_order, env_order}));
}

TEST_F(DeskUnderXvfb, HostCommandsOutsideTheGrantAreRefused) {
  json v = value_of("bridge");
  ASSERT_TRUE(v.is_object()) << output_;
  EXPECT_EQ(v["refusedSave"], json({{"ok", false}, {"error", "Command plugin:dialog|save not allowed"}}));
  EXPECT_EQ(v["refusedMessage"], json({{"ok", false}, {"error", "Command plugin:dialog|message not allowed"}}));
  EXPECT_EQ(v["refusedTitle"], json({{"ok", false}, {"error", "Command plugin:window|set_title not allowed"}}));
  EXPECT_EQ(v["refusedExecute"], json({{"ok", false}, {"error", "Command plugin:shell|execute not allowed"}}));
  EXPECT_EQ(v["outOfScope"], json({{"ok", false}, {"error", "Not allowed to open relative/folder"}}));
  EXPECT_EQ(v["missingPath"]["ok"], false);
  EXPECT_NE(v["missingPath"]["error"].get<std::string>().find("/nonexistent/tarnix-desk-test"), std::string::npos);
}

TEST_F(DeskUnderXvfb, FoldersAndDocumentsReachTheDefaultHandlerAndProgramsDoNot) {
  json v = value_of("bridge");
  ASSERT_TRUE(v.is_object()) << output_;
  EXPECT_EQ(v["openedBackslashes"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(v["openedSlashes"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(v["openedDocument"], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(v["openedFolderLink"], json({{"ok", true}, {"value", nullptr}}));
  // Programs, whatever they are named, scripts, launchers, links and devices
  // are refused before any handler is asked; each of them has one here.
  const std::string not_document = ": only folders and .json, .txt, .log and .md files are opened";
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"C:\\Opened\\run.exe", not_document},
      {"C:\\Opened\\report.pdf.x", not_document},
      {"C:\\Opened\\notes.exe\u200b", not_document},
      {"C:\\Opened\\launcher.desktop", not_document},
      {"C:\\Opened\\script.txt", ": it would run a program"},
      {"C:\\Opened\\linked.txt", ": it is a link"},
      {"C:\\Opened\\linked.json", ": it is a link"},
      {"/proc/self/exe", ": it is a link"},
      {"/dev/tty", ": it is not a file or a folder"},
  };
  ASSERT_EQ(v["refused"].size(), refused.size()) << v.dump();
  for (std::size_t i = 0; i < refused.size(); ++i) {
    const auto& [path, why] = refused[i];
    EXPECT_EQ(v["refused"][i], json({{"ok", false}, {"error", "Not allowed to open " + path + why}}));
  }
  // The handler runs on its own: wait for its four notes, the folder's
  // three (the link's too: it is given the folder the link leads to) and the
  // document's; the refused paths were asked for before them.
  std::vector<std::string> opened;
  std::istringstream notes(tarnix::testing::read_until(opened_fd_, 60, 4));
  for (std::string line; std::getline(notes, line);) opened.push_back(line);
  ASSERT_EQ(opened.size(), 4u) << notes.str();
  std::sort(opened.begin(), opened.end());
  const std::string folder = home_ + "/C:/Opened/jdk-21", document = home_ + "/C:/Opened/config.json";
  for (std::size_t i = 0; i < opened.size(); ++i) {
    const std::string& wanted = i == 0 ? document : folder;  // "config.json" sorts before "jdk-21"
    EXPECT_EQ(opened[i].substr(opened[i].size() - wanted.size()), wanted) << opened[i];
  }
}

TEST_F(DeskUnderXvfb, UnknownPathsAreAnsweredWithTheDocument) {
  json v = value_of("fetch");
  ASSERT_TRUE(v.is_object()) << output_;
  EXPECT_EQ(v["status"], 200);
  EXPECT_EQ(v["type"], "text/html");
  EXPECT_EQ(v["allowOrigin"], "tarnix://localhost");
  EXPECT_EQ(v["sameAsDocument"], true);
  EXPECT_EQ(v["bareType"], "text/html");
  EXPECT_EQ(v["bareSame"], true);
  EXPECT_EQ(v["hasRoot"], true);
}

TEST_F(DeskUnderXvfb, OtherOriginsAndNewWindowsAreRefused) {
  json v = value_of("navigation");
  ASSERT_TRUE(v.is_object()) << output_;
  EXPECT_EQ(v["after"], v["before"]);
  EXPECT_EQ(v["popupBlocked"], true);
  EXPECT_EQ(v["frameHref"], "about:blank");
  EXPECT_EQ(v["bridge"], "function");
  // The host was asked about each, and the window never started to load one.
  std::vector<std::string> asked;
  for (const json& n : v["navigations"]) asked.push_back(n.value("uri", ""));
  EXPECT_EQ(asked,
            (std::vector<std::string>{"https://example.com/", "file:///etc/hostname", "https://example.com/?frame"}));
  for (const json& load : v["loads"])
    EXPECT_EQ(load.value("uri", "").rfind("tarnix://localhost/", 0), 0u) << load.dump();
  EXPECT_EQ(v["stillAnswers"], "java17");
}

TEST_F(DeskUnderXvfb, TheFolderPickerDoesNotHoldUpThePage) {
  json v = value_of("picker");
  ASSERT_TRUE(v.is_object()) << output_;
  EXPECT_EQ(v["whileOpen"], "Command no_such_command not found");
  EXPECT_EQ(v["settled"], false);  // nobody has chosen
  EXPECT_EQ(v["stillOpen"], true);
}

TEST_F(DeskUnderXvfb, ScreenshotIsWrittenToTheBuildFolder) {
  EXPECT_EQ(screenshot_line_.value("ok", false), true) << output_;
  ASSERT_TRUE(fs::exists(screenshot_));
  EXPECT_GT(fs::file_size(screenshot_), 1000u);
}

// Without a display the host cannot be built: the program says so and ends
// with status 101.
TEST(DeskStartUp, WithoutADisplayTheProgramEndsWithStatus101) {
  int err_pipe[2];
  ASSERT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
  pid_t desk = spawn({TARNIX_DESK_PROGRAM, "--ignored", "arguments"},
                     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"GDK_BACKEND", "x11"}}, -1, err_pipe[1]);
  close(err_pipe[1]);
  ASSERT_GT(desk, 0);
  std::string errors = read_all(err_pipe[0], 20);
  close(err_pipe[0]);
  EXPECT_EQ(wait_for(desk, 60), 101);
  EXPECT_NE(errors.find("error while running Tarnix Desk: "), std::string::npos) << errors;
}

}  // namespace
