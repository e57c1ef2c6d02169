// One user's whole story in the real desk under a virtual X server: the real
// window, page, command layer and core, with fixture JDKs, a configuration
// and a registry file of its own.
//
//   scan -> add all new -> use java21 -> verify it -> Dashboard
//   -> run diagnostics -> remove java21-2 (cancel once, then confirm) -> Settings
//
// Each leg is one run of the desk driver (the desk is started afresh, so what
// a leg leaves behind is what the next one reads back from config.json and
// the registry file); each leg ends with a screenshot of its screen, kept in
// the build folder for a person to look at. After every leg the test reads
// config.json and the registry file and the checks below compare them.
//
// The seeded machine:
//   jdks/temurin-21   release file 21.0.2 / Eclipse Adoptium, under HKLM JavaSoft\JDK
//   jdks/corretto-17  release file 17.0.10 / Amazon.com Inc., under HKLM
//                     JavaSoft\Java Development Kit, already configured as corretto17
//   jdks/zulu-21      no release file (its java prints 21.0.1), the process JAVA_HOME
//                     (with a trailing separator)
//   pathbin/java      the `java` of the desk's own search path (prints 17.0.10); no javac there
//   user Path         C:\Tools;<corretto-17>\bin;C:\Other, user JAVA_HOME <corretto-17>
//   machine Path      C:\Windows\system32;<zulu-21>\bin
//
// Exits with 77 (skipped) when the desk embeds a page without the screens,
// as a build with only the placeholder page does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/desktop/support/child_process.h"
#include "tests/desktop/support/text_files.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kSkipped = 77;

using tarnix::testing::env_or;
using tarnix::testing::read_file;
using tarnix::testing::spawn;
using tarnix::testing::wait_for;
using tarnix::testing::write_file;

json read_json(const fs::path& path) {
  if (!fs::exists(path)) return nullptr;
  return json::parse(read_file(path), nullptr, false);
}

std::string find_on_path(const std::string& name) {
  std::istringstream dirs(env_or("PATH", "/usr/bin:/bin"));
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path candidate = fs::path(dir) / name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// ---------------------------------------------------------------------------
// The machine the story runs on.

struct Machine {
  fs::path root;
  std::string temurin, corretto, zulu;  // JDK folders
  fs::path config_file, registry_file, pathbin;
  json seeded_registry;

  // A JDK launcher: a link to the fake launcher, printing `err` and `out`.
  static void launcher(const fs::path& path, const std::string& fake, const std::string& err,
                       const std::string& out = {}) {
    fs::create_directories(path.parent_path());
    fs::create_symlink(fake, path);
    if (!err.empty()) write_file(path.string() + ".stderr", err);
    if (!out.empty()) write_file(path.string() + ".stdout", out);
  }

  void seed(const std::string& fake) {
    char name[] = "/tmp/tarnix-story-XXXXXX";
    root = mkdtemp(name);
    temurin = (root / "jdks/temurin-21").string();
    corretto = (root / "jdks/corretto-17").string();
    zulu = (root / "jdks/zulu-21").string();

    launcher(temurin + "/bin/java.exe", fake,
             "openjdk version \"21.0.2\" 2024-01-16 LTS\n"
             "OpenJDK Runtime Environment Temurin-21.0.2+13 (build 21.0.2+13-LTS)\n"
             "OpenJDK 64-Bit Server VM Temurin-21.0.2+13 (build 21.0.2+13-LTS, mixed mode, sharing)\n");
    launcher(temurin + "/bin/javac.exe", fake, "", "javac 21.0.2\n");
    write_file(temurin + "/release", "JAVA_VERSION=\"21.0.2\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\n");

    launcher(corretto + "/bin/java.exe", fake, "openjdk version \"17.0.10\" 2024-01-16 LTS\n");
    launcher(corretto + "/bin/javac.exe", fake, "", "javac 17.0.10\n");
    write_file(corretto + "/release", "JAVA_VERSION=\"17.0.10\"\nIMPLEMENTOR=\"Amazon.com Inc.\"\n");

    launcher(zulu + "/bin/java.exe", fake,
             "openjdk version \"21.0.1\" 2023-10-17 LTS\n"
             "OpenJDK Runtime Environment Zulu21.30+15-CA (build 21.0.1+12-LTS)\n");
    launcher(zulu + "/bin/javac.exe", fake, "", "javac 21.0.1\n");

    // The desk's own search path: a java (the session's old one), no javac,
    // and the screenshot tool the driver runs.
    pathbin = root / "pathbin";
    launcher(pathbin / "java", fake,
             "openjdk version \"17.0.10\" 2024-01-16 LTS\n"
             "OpenJDK Runtime Environment Corretto-17.0.10.7.1 (build 17.0.10+7-LTS)\n");
    fs::create_directories(root / "tools");
    if (std::string import = find_on_path("import"); !import.empty()) fs::create_symlink(import, root / "tools/import");

    config_file = root / "config/tarnix/config.json";
    write_file(
        config_file,
        json{{"current", nullptr},
             {"versions",
              {{"corretto17", {{"path", corretto}, {"detected_version", "17.0.10"}, {"vendor", "Amazon.com Inc."}}}}}}
            .dump(2));

    registry_file = root / "registry.json";
    seeded_registry = {
        {"keys",
         {{"HKLM\\SOFTWARE\\JavaSoft\\JDK\\21.0.2", {{"JavaHome", {{"type", 1}, {"text", temurin}}}}},
          {"HKLM\\SOFTWARE\\JavaSoft\\Java Development Kit\\17", {{"JavaHome", {{"type", 1}, {"text", corretto}}}}},
          {"HKCU\\Environment",
           {{"JAVA_HOME", {{"type", 1}, {"text", corretto}}},
            {"Path", {{"type", 2}, {"text", "C:\\Tools;" + corretto + "\\bin;C:\\Other"}}}}},
          {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
           {{"Path", {{"type", 2}, {"text", "C:\\Windows\\system32;" + zulu + "\\bin"}}}}}}}};
    write_file(registry_file, seeded_registry.dump(2));
    fs::create_directories(root / "cwd");  // holds no vendor folders
  }

  std::map<std::string, std::string> environment(const std::string& display) const {
    return {
        {"DISPLAY", display},
        {"HOME", root.string()},
        {"PATH", pathbin.string() + ":" + (root / "tools").string()},
        {"JAVA_HOME", zulu + "/"},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_STATE_HOME", (root / "state").string()},
        {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
        {"TARNIX_REGISTRY_FILE", registry_file.string()},
        {"GDK_BACKEND", "x11"},
        {"NO_AT_BRIDGE", "1"},
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    };
  }
};

// ---------------------------------------------------------------------------
// The legs of the story, run before the checks.

struct Leg {
  Leg(std::string leg_name, std::vector<std::string> leg_steps, std::string shot)
      : name(std::move(leg_name)), steps(std::move(leg_steps)), screenshot(std::move(shot)) {}
  std::string name;
  std::vector<std::string> steps;
  std::string screenshot;
  bool ran = false;
  int status = -1;
  std::string output;
  std::map<std::string, json> steps_done;  // step -> the driver's line
  json screenshot_line;
  json config, registry;  // as the leg left them
};

struct Story {
  Machine machine;
  std::vector<Leg> legs = {
      {"scan", {"page", "scan"}, "scan.png"},
      {"use", {"page", "use_verify", "dashboard"}, "dashboard.png"},
      {"diagnostics", {"page", "diagnostics"}, "diagnostics.png"},
      {"remove", {"page", "remove"}, "versions.png"},
      {"settings", {"page", "settings"}, "settings.png"},
  };
  fs::path shots;
  std::string setup_error;
  tarnix::testing::Xvfb xvfb;
  std::string display;
  bool real_page = true;

  Leg& leg(const std::string& name) {
    for (Leg& l : legs)
      if (l.name == name) return l;
    throw std::logic_error("no leg " + name);
  }
};

Story story;

bool start_xvfb() {
  if (!story.xvfb.start()) return false;
  story.display = story.xvfb.display;
  return true;
}

void stop_xvfb() { story.xvfb.stop(); }

// One leg: the helpers and the leg's step scripts, run by the driver in a
// fresh desk, then a screenshot when the leg names one; false when the leg did
// not go through.
bool run_leg(Leg& leg, const std::string& driver, const fs::path& scripts) {
  const std::string helpers = read_file(scripts / "helpers.js");
  // A generous limit for one leg: it only ends a leg whose page never shows
  // what its scripts wait for.
  std::vector<std::string> argv = {driver, "--timeout", "240"};
  for (const std::string& step : leg.steps) {
    fs::path file = story.machine.root / "scripts" / (step + ".js");
    write_file(file, helpers + "\n" + read_file(scripts / (step + ".js")));
    argv.push_back(file.string());
  }
  // The screenshot is the leg's last step: the screen as its scripts left it.
  if (!leg.screenshot.empty()) {
    argv.insert(argv.end(), {"--screenshot", (story.shots / leg.screenshot).string()});
    fs::remove(story.shots / leg.screenshot);
  }

  int out_pipe[2];
  if (pipe(out_pipe) != 0) return false;
  pid_t pid = spawn(argv, story.machine.environment(story.display), out_pipe[1]);
  close(out_pipe[1]);
  if (pid <= 0) {
    close(out_pipe[0]);
    leg.output = "the driver could not be started: " + driver;
    return false;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;) leg.output.append(buffer, n);
  close(out_pipe[0]);
  leg.status = wait_for(pid, 120);
  leg.ran = true;

  std::istringstream lines(leg.output);
  for (std::string line; std::getline(lines, line);) {
    json parsed = json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) continue;
    if (parsed.contains("script")) leg.steps_done[fs::path(parsed["script"].get<std::string>()).stem()] = parsed;
    if (parsed.contains("screenshot")) leg.screenshot_line = parsed;
  }
  leg.config = read_json(story.machine.config_file);
  leg.registry = read_json(story.machine.registry_file);

  bool all_ok = leg.status == 0 && leg.steps_done.size() == leg.steps.size();
  for (const auto& [step, line] : leg.steps_done) all_ok = all_ok && line.value("ok", false);
  return all_ok;
}

void run_story() {
  const std::string driver = env_or("TARNIX_DESK_DRIVER", "tarnix_desk_driver");
  const fs::path scripts = env_or("TARNIX_STORY_SCRIPTS", "scripts");
  story.shots = env_or("TARNIX_STORY_SCREENSHOTS", "screenshots/story");
  fs::create_directories(story.shots);
  story.machine.seed(env_or("TARNIX_STORY_LAUNCHER", "tarnix_story_fake_launcher"));
  fs::current_path(story.machine.root / "cwd");
  if (!start_xvfb()) {
    story.setup_error = "Xvfb could not be started";
    return;
  }
  // Which page the desk embeds, before any leg: the placeholder page has none
  // of the screens the legs wait for.
  Leg probe("page", {"page"}, "");
  run_leg(probe, driver, scripts);
  auto page = probe.steps_done.find("page");
  if (page != probe.steps_done.end() && page->second.value("ok", false) && !page->second["value"].value("real", true)) {
    story.real_page = false;
    return;
  }
  for (Leg& leg : story.legs) {
    if (!run_leg(leg, driver, scripts)) return;  // later legs build on this one
  }
}

// ---------------------------------------------------------------------------
// The checks.

class DeskStory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(story.setup_error.empty()) << story.setup_error; }

  // The value a step returned; fails the test when the step did not run or failed.
  static json step(const std::string& leg_name, const std::string& name) {
    const Leg& leg = story.leg(leg_name);
    if (!leg.ran) {
      ADD_FAILURE() << "the leg '" << leg_name << "' did not run (an earlier leg failed)";
      return nullptr;
    }
    auto it = leg.steps_done.find(name);
    if (it == leg.steps_done.end()) {
      ADD_FAILURE() << "the step '" << name << "' gave no result; driver status " << leg.status << ", output:\n"
                    << leg.output;
      return nullptr;
    }
    if (!it->second.value("ok", false)) {
      ADD_FAILURE() << "the step '" << name << "' failed: " << it->second.value("error", std::string("?"));
      return nullptr;
    }
    return it->second["value"];
  }

  static std::vector<std::string> texts(const json& list, const char* key) {
    std::vector<std::string> out;
    if (list.is_array())
      for (const json& item : list) out.push_back(item.value(key, std::string()));
    return out;
  }

  static json toasts(const json& value) { return value.is_object() ? value["toasts"] : json(); }

  static const Machine& m() { return story.machine; }

  static json entry(const std::string& path, const std::string& version, const std::string& vendor) {
    return {{"path", path}, {"detected_version", version}, {"vendor", vendor}};
  }

  static json env_key(const json& registry, const std::string& key) {
    if (!registry.is_object() || !registry.contains("keys") || !registry["keys"].contains(key)) return nullptr;
    return registry["keys"][key];
  }
};

const std::string kUser = "HKCU\\Environment";
const std::string kMachine = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

#define EXPECT_HAS(haystack, needle) \
  EXPECT_NE(std::string(haystack).find(needle), std::string::npos) << "in: " << (haystack)

TEST_F(DeskStory, ScanListsTheNewJdksFirstAndAddAllStoresThemUnderUniqueAliases) {
  json v = step("scan", "scan");
  ASSERT_TRUE(v.is_object());
  EXPECT_HAS(v.value("ready", ""), "Ready to scan");
  EXPECT_EQ(v["line"], "Found 3 JDKs (2 new)");
  // The registry's JDK, the process JAVA_HOME (trimmed of its separator),
  // then the one configured already.
  EXPECT_EQ(texts(v["found"], "path"), (std::vector<std::string>{m().temurin, m().zulu, m().corretto}));
  std::vector<std::string> rows = texts(v["found"], "text");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_HAS(rows[0], "Suggested alias: java21");
  EXPECT_HAS(rows[0], "Eclipse Adoptium 21.0.2");
  EXPECT_HAS(rows[1], "Suggested alias: java21");
  EXPECT_HAS(rows[1], "OpenJDK 21.0.1");  // read from its java -version
  EXPECT_HAS(rows[2], "Already configured");
  EXPECT_HAS(rows[2], "Amazon.com Inc. 17.0.10");
  EXPECT_EQ(v["addAll"], "Add All New (2)");

  std::vector<std::string> after = texts(v["after"], "text");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_HAS(after[0], "Just added");
  EXPECT_HAS(after[1], "Just added");
  EXPECT_HAS(after[2], "Already configured");
  EXPECT_EQ(toasts(v), json::parse(R"([["success", "Added 2 JDK(s): java21, java21-2"]])"));

  const Leg& leg = story.leg("scan");
  EXPECT_EQ(leg.config, json({{"current", nullptr},
                              {"versions",
                               {{"corretto17", entry(m().corretto, "17.0.10", "Amazon.com Inc.")},
                                {"java21", entry(m().temurin, "21.0.2", "Eclipse Adoptium")},
                                {"java21-2", entry(m().zulu, "21.0.1", "OpenJDK")}}}}));
  EXPECT_EQ(leg.registry, m().seeded_registry) << "scanning and adding only read the registry";
}

TEST_F(DeskStory, UseSwitchesBothEnvironmentsAndVerifyRunsTheJdksPrograms) {
  json v = step("use", "use_verify");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v["subtitle"], "3 JDKs configured");
  EXPECT_EQ(texts(v["before"], "alias"), (std::vector<std::string>{"corretto17", "java21", "java21-2"}));
  for (const std::string& row : texts(v["before"], "text")) EXPECT_EQ(row.find("Current"), std::string::npos) << row;
  ASSERT_EQ(v["after"].size(), 3u);
  EXPECT_HAS(v["after"][1].value("text", ""), "Current");
  EXPECT_EQ(v["after"][1]["use"], false);
  EXPECT_EQ(v["after"][0]["use"], true);
  EXPECT_EQ(v["after"][2]["use"], true);
  // Running as the Administrator: no warning about the machine environment.
  EXPECT_EQ(toasts(v),
            json::parse(R"([["success", "Switched to java21. Open a new terminal for changes to take effect."]])"));

  const std::string verify = v.value("verify", "");
  EXPECT_HAS(verify, "Verify: java21");
  EXPECT_HAS(verify, "Path is valid");
  EXPECT_HAS(verify, "java -version: openjdk version \"21.0.2\" 2024-01-16 LTS");
  EXPECT_HAS(verify, "Temurin-21.0.2+13");
  EXPECT_HAS(verify, "javac -version: javac 21.0.2");

  const Leg& leg = story.leg("use");
  ASSERT_TRUE(leg.config.is_object());
  EXPECT_EQ(leg.config["current"], "java21");
  EXPECT_EQ(leg.config["versions"], story.leg("scan").config["versions"]);

  // JAVA_HOME is the chosen folder and its bin comes first in Path, under both
  // keys; the other configured JDKs' bins are gone, other entries stay.
  const std::string bin = m().temurin + "\\bin";
  EXPECT_EQ(env_key(leg.registry, kUser), json({{"JAVA_HOME", {{"type", 1}, {"text", m().temurin}}},
                                                {"Path", {{"type", 2}, {"text", bin + ";C:\\Tools;C:\\Other"}}}}));
  EXPECT_EQ(env_key(leg.registry, kMachine), json({{"JAVA_HOME", {{"type", 1}, {"text", m().temurin}}},
                                                   {"Path", {{"type", 2}, {"text", bin + ";C:\\Windows\\system32"}}}}));
  json rest = leg.registry, seeded = m().seeded_registry;
  for (json* r : {&rest, &seeded}) {
    (*r)["keys"].erase(kUser);
    (*r)["keys"].erase(kMachine);
  }
  EXPECT_EQ(rest, seeded) << "the JavaSoft keys are left as they were";
}

TEST_F(DeskStory, DashboardShowsTheSwitchedEnvironmentAndTheSessionsOwnJava) {
  json v = step("use", "dashboard");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v["status"], "Active: java21 Healthy " + m().temurin + " Open");
  EXPECT_EQ(v["javaHome"], "J JAVA_HOME " + m().temurin);
  EXPECT_EQ(v["path"], "java in PATH " + (m().pathbin / "java").string());
  // The desk's own search path still finds the session's old java.
  EXPECT_HAS(v.value("output", ""), "Corretto-17.0.10.7.1");
  EXPECT_HAS(v.value("header", ""), "Healthy Active: java21 " + m().temurin);
  EXPECT_EQ(v["adminNotice"], false);
  EXPECT_EQ(v["noVersionNotice"], false);
}

TEST_F(DeskStory, DiagnosticsReportTheSwitchedStateWithOneWarning) {
  json v = step("diagnostics", "diagnostics");
  ASSERT_TRUE(v.is_object());
  EXPECT_HAS(v.value("ready", ""), "Ready to diagnose");
  EXPECT_EQ(v["summary"], json({{"ok", "7 Passed"}, {"warning", "1 Warnings"}, {"error", "0 Errors"}}));
  EXPECT_EQ(texts(v["checks"], "name"),
            (std::vector<std::string>{"Config", "Current Version", "JAVA_HOME", "java in PATH", "javac in PATH",
                                      "JDK 'corretto17'", "JDK 'java21'", "JDK 'java21-2'"}));
  std::vector<std::string> rows = texts(v["checks"], "text");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_HAS(rows[1], "Current alias 'java21' exists in config");
  EXPECT_HAS(rows[2], "JAVA_HOME = " + m().temurin);
  EXPECT_HAS(rows[3], "Found: " + (m().pathbin / "java").string());
  EXPECT_HAS(rows[4], "javac is not found in the current terminal's PATH");
  EXPECT_HAS(rows[6], "Path valid: " + m().temurin);
  EXPECT_EQ(v["suggestion"], "Open a new terminal after running 'tarnix use'");
  EXPECT_EQ(v["button"], "Re-run");
  EXPECT_EQ(toasts(v), json::array());

  const Leg& leg = story.leg("diagnostics");
  EXPECT_EQ(leg.config, story.leg("use").config);
  EXPECT_EQ(leg.registry, story.leg("use").registry);
}

TEST_F(DeskStory, RemoveAsksFirstAndThenDropsOnlyTheAlias) {
  json v = step("remove", "remove");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v["asked"],
            "Remove java21-2? This removes the alias from Tarnix Desk config. It does not uninstall the JDK from "
            "your system. Cancel Remove");
  EXPECT_EQ(v["afterCancel"], json({"corretto17", "java21", "java21-2"}));
  EXPECT_EQ(v["subtitle"], "2 JDKs configured");
  EXPECT_EQ(texts(v["rows"], "alias"), (std::vector<std::string>{"corretto17", "java21"}));
  ASSERT_EQ(v["rows"].size(), 2u);
  EXPECT_HAS(v["rows"][1].value("text", ""), "Current");
  EXPECT_EQ(toasts(v), json::parse(R"([["success", "Removed java21-2"]])"));

  const Leg& leg = story.leg("remove");
  EXPECT_EQ(leg.config, json({{"current", "java21"},
                              {"versions",
                               {{"corretto17", entry(m().corretto, "17.0.10", "Amazon.com Inc.")},
                                {"java21", entry(m().temurin, "21.0.2", "Eclipse Adoptium")}}}}));
  EXPECT_TRUE(fs::exists(m().zulu + "/bin/java.exe")) << "the JDK itself stays on disk";
  EXPECT_EQ(leg.registry, story.leg("use").registry) << "removing an alias leaves the registry alone";
}

TEST_F(DeskStory, SettingsShowTheConfigurationFileInUse) {
  json v = step("settings", "settings");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v["path"], m().config_file.string());
  EXPECT_EQ(v["adminNotice"], false);
  EXPECT_HAS(v.value("text", ""), "Import JAVA_HOME");
  const Leg& leg = story.leg("settings");
  EXPECT_EQ(leg.config, story.leg("remove").config);
  EXPECT_EQ(leg.registry, story.leg("remove").registry);
}

TEST_F(DeskStory, EachScreenHasItsScreenshot) {
  std::vector<std::string> contents;
  for (const Leg& leg : story.legs) {
    SCOPED_TRACE(leg.screenshot);
    if (!leg.ran) {
      ADD_FAILURE() << "not taken: the leg '" << leg.name << "' did not run";
      continue;
    }
    EXPECT_TRUE(leg.screenshot_line.is_object() && leg.screenshot_line.value("ok", false)) << leg.output;
    const fs::path file = story.shots / leg.screenshot;
    ASSERT_TRUE(fs::exists(file));
    const std::string png = read_file(file);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The whole virtual screen, 1280 x 800 (the IHDR chunk's big-endian size).
    auto be32 = [&](std::size_t at) {
      return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
             (unsigned char)png[at + 3];
    };
    EXPECT_EQ(be32(16), 1280u);
    EXPECT_EQ(be32(20), 800u);
    EXPECT_GT(png.size(), 20000u) << "a screen with content, not a blank one";
    for (const std::string& other : contents) EXPECT_FALSE(png == other) << "two screenshots are the same";
    contents.push_back(png);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const fs::path start = fs::current_path();
  try {
    run_story();
  } catch (const std::exception& error) {
    story.setup_error = std::string("the story could not be set up: ") + error.what();
  }
  stop_xvfb();
  fs::current_path(start);
  if (!story.real_page) {
    std::cout << "SKIPPED: the desk embeds a page without the screens (the placeholder page?); build desktop/ui "
                 "(npm ci && npm run build) and configure with -DTARNIX_PAGE_DIR=<desktop/ui/dist>\n";
    fs::remove_all(story.machine.root);
    return kSkipped;
  }
  int result = RUN_ALL_TESTS();
  if (result == 0 && !story.machine.root.empty()) {
    fs::remove_all(story.machine.root);
  } else if (!story.machine.root.empty()) {
    std::cout << "the story's machine is kept for a look: " << story.machine.root << "\n";
  }
  for (const Leg& leg : story.legs)
    if (leg.ran) std::cout << "screenshot: " << (story.shots / leg.screenshot).string() << "\n";
  return result;
}
