// The diagnostics report over a table of set-ups, against the in-memory platform.
#include "core/doctor/doctor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/java/config_reader.h"
#include "core/java/config_store.h"
#include "tests/support/config_file.h"
#include "tests/support/fake_platform.h"

namespace tarnix {

// Failures show the checks as text.
void PrintTo(const DoctorCheck& c, std::ostream* os) {
  *os << "{" << c.name << ", " << check_status_name(c.status) << ", " << c.message << ", "
      << c.suggestion.value_or("(none)") << "}";
}

namespace {

using platform::RegRoot;
using testing::FakePlatform;

// Short names for the three CheckStatus values, so the expected tables and assertions below read
// like the report itself.
constexpr auto Ok = CheckStatus::Ok;
constexpr auto Warning = CheckStatus::Warning;
constexpr auto Error = CheckStatus::Error;

// The config.json location the file tests write to and expect in messages; it has to equal the
// path run_doctor loads on a default FakePlatform, or the file cases would see no file at all.
const std::string kConfigPath = "C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json";
// The java-in-PATH suggestion; unlike the javac one, it explains why a terminal opened before the
// switch still lacks the change.
const std::string kNoJavaHint =
    "Open a new terminal after running 'tarnix use' \xE2\x80\x94 Windows env changes don't affect already-open "
    "terminals";

// Each helper builds a whole expected DoctorCheck (name, status, message, suggestion), so rows
// compare complete values. ReportTable never sets where_output, and every row ends its PATH part
// with this check and no_javac.
DoctorCheck no_java() {
  return check_warning("java in PATH", "java is not found in the current terminal's PATH", kNoJavaHint);
}
DoctorCheck no_javac() {
  return check_warning("javac in PATH", "javac is not found in the current terminal's PATH",
                       "Open a new terminal after running 'tarnix use'");
}
// Ok checks carry no suggestion, which the status/suggestion loop at the end of ReportTable
// requires of every check.
DoctorCheck config_ok() { return check_ok("Config", "Config file loaded successfully"); }
// No selected alias is only a Warning, while an alias that is set but missing from the versions is
// an Error (see the "current alias not configured" row).
DoctorCheck no_current() {
  return check_warning("Current Version", "No Java version is currently selected",
                       "Run 'tarnix use <alias>' to activate a version");
}
// The alias appears in quotes inside the message, as typed, even when it contains spaces (see the
// "my jdk" row).
DoctorCheck current_ok(const std::string& alias) {
  return check_ok("Current Version", "Current alias '" + alias + "' exists in config");
}
// An absent user JAVA_HOME is an Error. An empty one is a different case, reported as an invalid
// path instead.
DoctorCheck no_java_home() {
  return check_error("JAVA_HOME", "JAVA_HOME is not set in the user environment", "Run 'tarnix use <alias>' to set it");
}
// The value is echoed exactly as stored, so rows can show letter case and a trailing backslash
// passing through unchanged.
DoctorCheck java_home_ok(const std::string& v) { return check_ok("JAVA_HOME", "JAVA_HOME = " + v); }
// One such check appears per configured alias whose folder passes the JDK check; the alias is
// quoted inside the check name.
DoctorCheck jdk_ok(const std::string& alias, const std::string& path) {
  return check_ok("JDK '" + alias + "'", "Path valid: " + path);
}

// One row's starting state: current and versions go to config.json, java_home to the user
// environment. write_config false leaves no config file at all, which still yields an Ok Config
// check in the first row.
struct Setup {
  std::optional<std::string> current;
  std::vector<std::pair<std::string, std::string>> versions;  // alias, folder
  // nullopt means no JAVA_HOME value at all. An empty string writes an empty value, which the
  // report counts as set.
  std::optional<std::string> java_home;
  bool write_config = true;
};

// The Environment key is always created, so the report's JAVA_HOME read finds the key even when
// the row sets no value; only the value's presence varies.
void install(FakePlatform& fake, const Setup& s) {
  fake.add_reg_key(RegRoot::CurrentUser, "Environment");
  if (s.java_home) fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", *s.java_home);
  // Returning before the write leaves no config.json, so run_doctor meets an absent file rather
  // than an empty configuration.
  if (!s.write_config) return;
  Config config;
  config.current = s.current;
  // Entries get only a folder; version and vendor stay empty, and the report's JDK checks in these
  // rows depend only on the folder.
  for (const auto& [alias, path] : s.versions) config.versions[alias] = JdkEntry{path, std::nullopt, std::nullopt};
  testing::write_config(config);
}

// One row: a label for SCOPED_TRACE, the starting state, and the whole report expected, in order.
struct Case {
  const char* label;
  Setup setup;
  std::vector<DoctorCheck> expected;
};

// Rows are compared as whole reports, so order matters: Config, Current Version, JAVA_HOME, java
// and javac in PATH, one JDK check per alias sorted by bytes ("Java17" < "java11" < "java8", since
// 'J' sorts before 'j' and '1' before '8'), then a consistency warning. That warning appears only
// when the current alias is configured and JAVA_HOME differs from its folder; letter case is
// ignored, a trailing backslash is not.
TEST(Doctor, ReportTable) {
  const std::vector<Case> cases = {
      {"no configuration, no JAVA_HOME",
       {std::nullopt, {}, std::nullopt, false},
       {config_ok(), no_current(), no_java_home(), no_java(), no_javac()}},
      {"consistent",
       {"java17", {{"java17", "C:\\jdk17"}}, "C:\\jdk17"},
       {config_ok(), current_ok("java17"), java_home_ok("C:\\jdk17"), no_java(), no_javac(),
        jdk_ok("java17", "C:\\jdk17")}},
      {"only letter case differs",
       {"java17", {{"java17", "C:\\JDK17"}}, "c:\\jdk17"},
       {config_ok(), current_ok("java17"), java_home_ok("c:\\jdk17"), no_java(), no_javac(),
        jdk_ok("java17", "C:\\JDK17")}},
      {"trailing backslash differs",
       {"java17", {{"java17", "C:\\jdk17"}}, "C:\\jdk17\\"},
       {config_ok(), current_ok("java17"), java_home_ok("C:\\jdk17\\"), no_java(), no_javac(),
        jdk_ok("java17", "C:\\jdk17"),
        check_warning("JAVA_HOME Consistency",
                      "JAVA_HOME (C:\\jdk17\\) does not match selected alias 'java17' path (C:\\jdk17)",
                      "Run 'tarnix use java17' to resync")}},
      {"invalid entries, sorted by bytes; invalid JAVA_HOME still compared",
       {"java8", {{"java8", "C:\\gone8"}, {"java11", "C:\\jre11"}, {"Java17", "C:\\jdk17"}}, "C:\\nowhere"},
       {config_ok(), current_ok("java8"),
        check_error("JAVA_HOME", "JAVA_HOME = C:\\nowhere (path is not a valid JDK)",
                    "Run 'tarnix use <alias>' to set a valid path"),
        no_java(), no_javac(), jdk_ok("Java17", "C:\\jdk17"),
        check_error("JDK 'java11'",
                    "Invalid JDK path: bin\\javac.exe not found in: C:\\jre11 (this looks like a JRE, not a full JDK)",
                    "Run 'tarnix remove java11' then re-add with a correct path"),
        check_error("JDK 'java8'", "Invalid JDK path: Path does not exist: C:\\gone8",
                    "Run 'tarnix remove java8' then re-add with a correct path"),
        check_warning("JAVA_HOME Consistency",
                      "JAVA_HOME (C:\\nowhere) does not match selected alias 'java8' path (C:\\gone8)",
                      "Run 'tarnix use java8' to resync")}},
      {"current alias not configured: no consistency line",
       {"java21", {{"java17", "C:\\jdk17"}}, "C:\\other"},
       {config_ok(),
        check_error("Current Version", "Current alias 'java21' is not present in the versions list",
                    "Run 'tarnix use <alias>' with a valid alias"),
        check_error("JAVA_HOME", "JAVA_HOME = C:\\other (path is not a valid JDK)",
                    "Run 'tarnix use <alias>' to set a valid path"),
        no_java(), no_javac(), jdk_ok("java17", "C:\\jdk17")}},
      {"empty JAVA_HOME counts as set",
       {"java17", {{"java17", "C:\\jdk17"}}, ""},
       {config_ok(), current_ok("java17"),
        check_error("JAVA_HOME", "JAVA_HOME =  (path is not a valid JDK)",
                    "Run 'tarnix use <alias>' to set a valid path"),
        no_java(), no_javac(), jdk_ok("java17", "C:\\jdk17"),
        check_warning("JAVA_HOME Consistency", "JAVA_HOME () does not match selected alias 'java17' path (C:\\jdk17)",
                      "Run 'tarnix use java17' to resync")}},
      {"aliases in the suggestions as they are typed into a shell",
       {"my jdk", {{"my jdk", "C:\\jdk17"}, {"a&b", "C:\\gone"}}, "C:\\other"},
       {config_ok(), current_ok("my jdk"),
        check_error("JAVA_HOME", "JAVA_HOME = C:\\other (path is not a valid JDK)",
                    "Run 'tarnix use <alias>' to set a valid path"),
        no_java(), no_javac(),
        check_error("JDK 'a&b'", "Invalid JDK path: Path does not exist: C:\\gone",
                    "Run 'tarnix remove \"a&b\"' then re-add with a correct path"),
        jdk_ok("my jdk", "C:\\jdk17"),
        check_warning("JAVA_HOME Consistency",
                      "JAVA_HOME (C:\\other) does not match selected alias 'my jdk' path (C:\\jdk17)",
                      "Run 'tarnix use \"my jdk\"' to resync")}},
      {"no current alias: no consistency line",
       {std::nullopt, {{"java17", "C:\\jdk17"}}, "C:\\other"},
       {config_ok(), no_current(),
        check_error("JAVA_HOME", "JAVA_HOME = C:\\other (path is not a valid JDK)",
                    "Run 'tarnix use <alias>' to set a valid path"),
        no_java(), no_javac(), jdk_ok("java17", "C:\\jdk17")}},
  };
  // A fresh fake per row keeps rows apart. C:\jdk17 is a full JDK, C:\jre11 lacks bin\javac.exe,
  // and any other folder named in a row does not exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakePlatform fake;
    // ScopedPlatform is declared after the fake, so C++ destroys it first and the fake outlives
    // its use by the code under test.
    platform::ScopedPlatform scoped(fake);
    fake.add_jdk("C:\\jdk17");
    // The jre flag builds a folder without bin\javac.exe, which the java11 row reports as looking
    // like a JRE.
    fake.add_jdk("C:\\jre11", std::nullopt, /*jre=*/true);
    install(fake, c.setup);
    const auto report = run_doctor();
    EXPECT_EQ(report, c.expected);
    // A rule checked for every check in every row: Ok exactly when there is no suggestion, so each
    // Warning and Error tells the user what to run.
    for (const auto& check : report) {
      EXPECT_EQ(check.status == Ok, !check.suggestion.has_value()) << check.name;
    }
  }
}

// A folder where config.json should be fails loading with something other than not-found. The
// report then stops after the Config check: one entry, and where never runs.
TEST(Doctor, UnreadableConfigGivesOneCheck) {
  FakePlatform fake;
  platform::ScopedPlatform scoped(fake);
  fake.add_dir(kConfigPath);  // a folder where the file should be: it exists but cannot be read
  const auto report = run_doctor();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].name, "Config");
  EXPECT_EQ(report[0].status, Error);
  // rfind(prefix, 0) == 0 checks that the message starts with the prefix; the OS text after it is
  // not pinned.
  EXPECT_EQ(report[0].message.rfind("Cannot load config: Configuration error: Cannot read config file: ", 0), 0u)
      << report[0].message;
  EXPECT_EQ(report[0].suggestion, "Delete or recreate the config file at %APPDATA%\\tarnix\\config.json");
  // No where call at all: the PATH checks are skipped along with the rest, not just the JDK
  // checks.
  EXPECT_TRUE(fake.where_calls.empty());
}

// The Config check says what became of the file; the rest of the report goes
// on from the configuration the programs work with.
TEST(Doctor, ConfigCheckTellsWhatTheFileHeld) {
  // A file cut in half, as a crash while another program wrote it leaves it.
  const std::string kHalved = "{\"current\": \"java17\", \"versions\": {\"java17\": {\"pa";
  // The reader's own description, with its line and column.
  const std::string kUnparsableMessage =
      "Config file could not be read (" + parse_config(kHalved).error() + "); the list of JDKs starts empty";
  // The expected message is built from parse_config's own error text; this assertion keeps it from
  // being vacuous by requiring a line and column in it.
  ASSERT_NE(kUnparsableMessage.find(" at line 1 column "), std::string::npos) << kUnparsableMessage;
  // Builds the suggestion naming the backup the next change would create; which name it is depends
  // on which backup files exist already.
  auto kept_as = [&](const std::string& backup) {
    return "Fix " + kConfigPath + " by hand, or leave it: the next change keeps it as " + backup +
           " and starts a new file";
  };
  // backup_taken adds a file at config.json.bak, so the suggestion must name the next free backup
  // name, config.json.1.bak.
  struct FileCase {
    const char* label;
    std::string content;
    bool backup_taken;  // config.json.bak exists already
    std::vector<DoctorCheck> expected;
  };
  // An unparsable file is a Warning and the report goes on with an empty configuration (no current
  // alias, no JDK checks). A file that is not UTF-8 is an Error that ends the report after the
  // Config check.
  const std::vector<FileCase> cases = {
      {"unparsable",
       kHalved,
       false,
       {check_warning("Config", kUnparsableMessage, kept_as(kConfigPath + ".bak")), no_current(), no_java_home(),
        no_java(), no_javac()}},
      {"unparsable, first backup name taken",
       kHalved,
       true,
       {check_warning("Config", kUnparsableMessage, kept_as(kConfigPath + ".1.bak")), no_current(), no_java_home(),
        no_java(), no_javac()}},
      {"not UTF-8",
       "{\"current\": \"java\xFF\", \"versions\": {}}",
       false,
       {check_error("Config",
                    "Cannot load config: Configuration error: Cannot read config file: stream did not contain valid "
                    "UTF-8",
                    "Delete or recreate the config file at %APPDATA%\\tarnix\\config.json")}},
      {"valid",
       "{\"current\": \"java17\", \"versions\": {\"java17\": {\"path\": \"C:\\\\jdk17\"}}}",
       false,
       {config_ok(), current_ok("java17"), no_java_home(), no_java(), no_javac(), jdk_ok("java17", "C:\\jdk17")}},
  };
  // A fresh fake per row; content is written as raw bytes rather than through write_config, so
  // broken text reaches the reader exactly as given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakePlatform fake;
    platform::ScopedPlatform scoped(fake);
    // The Environment key exists without JAVA_HOME, so every row that goes past Config reports
    // no_java_home.
    fake.add_reg_key(RegRoot::CurrentUser, "Environment");
    fake.add_jdk("C:\\jdk17");
    fake.add_file(kConfigPath, c.content);
    if (c.backup_taken) fake.add_file(kConfigPath + ".bak", "older");
    EXPECT_EQ(run_doctor(), c.expected);
    EXPECT_EQ(fake.file_content(kConfigPath), c.content);  // the report only reads
  }
}

// The where output decides both PATH checks. With exit code 0, its first line is taken, trimmed of
// spaces. A blank first line is not found, even if a later line names a file. A nonzero exit is
// not found whatever stdout holds, and so is a where that gives no output at all (nullopt).
TEST(Doctor, SearchPathChecksTakeTheFirstLine) {
  struct Case {
    std::optional<platform::ProcessOutput> where;
    std::optional<std::string> found;
  };
  // First row: " C:\jdk\bin\java.exe \r\n..." has exit 0 and a first line that trims to
  // C:\jdk\bin\java.exe, so both checks report that path.
  const Case cases[] = {
      {platform::ProcessOutput{0, " C:\\jdk\\bin\\java.exe \r\nC:\\other\\java.exe\r\n", ""}, "C:\\jdk\\bin\\java.exe"},
      {platform::ProcessOutput{0, "  \r\nC:\\second\\java.exe\r\n", ""}, std::nullopt},
      {platform::ProcessOutput{1, "C:\\jdk\\bin\\java.exe\r\n", ""}, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    FakePlatform fake;
    platform::ScopedPlatform scoped(fake);
    fake.where_output = c.where;
    const auto report = run_doctor();
    // With no config and no JAVA_HOME the report has five checks: Config, Current Version,
    // JAVA_HOME, then java at index 3 and javac at index 4.
    ASSERT_EQ(report.size(), 5u);
    // where runs once per name, java before javac, even when the first lookup finds nothing.
    EXPECT_EQ(fake.where_calls, (std::vector<std::string>{"java", "javac"}));
    if (c.found) {
      // Both indexes expect the same path because the fake answers every where call with the one
      // where_output.
      EXPECT_EQ(report[3], check_ok("java in PATH", "Found: " + *c.found));
      EXPECT_EQ(report[4], check_ok("javac in PATH", "Found: " + *c.found));
    } else {
      EXPECT_EQ(report[3], no_java());
      EXPECT_EQ(report[4], no_javac());
    }
  }
}

// These are the names PrintTo writes, so a failing comparison shows the same words the report
// uses.
TEST(Doctor, StatusNames) {
  EXPECT_STREQ(check_status_name(Ok), "Ok");
  EXPECT_STREQ(check_status_name(Warning), "Warning");
  EXPECT_STREQ(check_status_name(Error), "Error");
}

}  // namespace
}  // namespace tarnix
