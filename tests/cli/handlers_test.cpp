// The console program run in-process against the fake platform: the
// Administrator notice, every handler's lines and failures, the prompt of
// remove, and the colour rules as they show in real output.
#include <gtest/gtest.h>

#include "cli/app.h"
#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/text/case.h"
#include "tests/cli/memory_console.h"
#include "tests/support/config_file.h"
#include "tests/support/fake_platform.h"

namespace tarnix::cli {
namespace {

using platform::RegRoot;

// Release-file text for the fake JDKs; probing it yields the "Eclipse Adoptium 21.0.2" that the
// add, scan and list lines below expect.
const std::string kRelease21 = "JAVA_VERSION=\"21.0.2\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\n";
// The notice the program writes to standard output when the administrator check says no. It ends
// in a blank line, so whatever follows starts clean, and tests match it as a prefix with
// rfind(..., 0).
const std::string kNotice =
    "\u26A0 Not running as Administrator \u2014 system-wide (HKLM) JAVA_HOME/PATH updates will be skipped.\n"
    "  User environment (HKCU) updates will still work.\n\n";

// What one run leaves behind: the exit status, everything written to each stream, and how many
// times the program asked the console for a line of input.
struct RunResult {
  int status;
  std::string out;
  std::string err;
  int reads;
};

// Each test gets a fresh fake platform. Members are built in declaration order and destroyed in
// reverse, so scope installs fake after it exists and is gone before fake is destroyed.
// Configuration written through the fake persists between run() calls within one test.
class CliRun : public ::testing::Test {
 protected:
  tarnix::testing::FakePlatform fake;
  platform::ScopedPlatform scope{fake};

  // With administrator rights by default, the notice stays out of the expected text; tests that
  // want it clear fake.admin.
  void SetUp() override { fake.admin = true; }

  // Whether standard output is a terminal.
  bool terminal = false;

  // A new MemoryConsole per call, so out and err hold only this run. The default input is an empty
  // string (the prompt reads end of input), while std::nullopt makes the read fail. The
  // administrator check and the environment lookups both go through the fake, so fake.admin and
  // fake.env entries such as CLICOLOR_FORCE or NO_COLOR steer the program.
  RunResult run(std::vector<std::string> argv, std::optional<std::string> input = std::string()) {
    cli::testing::MemoryConsole console;
    console.terminal = terminal;
    console.input = std::move(input);
    RunEnvironment env{console, [] { return tarnix::is_administrator(); },
                       [this](std::string_view n) { return fake.get_env(n); }};
    std::vector<Arg> args;
    for (auto& a : argv) args.push_back({a, true});
    const int status = run_program(args, env);
    return {status, console.out, console.err, console.reads};
  }

  // configure() stores a configuration through the test helper before a run; config() loads what
  // the handlers left, so tests check stored state rather than only printed lines.
  void configure(const Config& c) { tarnix::testing::write_config(c); }
  Config config() { return *load_config(); }
};

// The notice precedes everything on standard output, whatever the outcome: exit 0 for help, 2 for
// usage errors, 1 for a failing handler. Error text goes to err, never after the notice on out.
TEST_F(CliRun, NoticeComesFirstWithoutAdministratorRights) {
  fake.admin = false;
  RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(kNotice + "Manage multiple JDK installations", 0), 0u) << help.out;

  // A misspelt subcommand is a usage error (2), not a handler failure.
  RunResult usage = run({"lst"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, kNotice);
  EXPECT_EQ(usage.err.rfind("error: unrecognized subcommand 'lst'", 0), 0u);

  // No arguments at all is also status 2, with the help text on err.
  RunResult empty = run({});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.out, kNotice);
  EXPECT_NE(empty.err.find("Java JDK version manager for Windows"), std::string::npos);

  // -f skips the prompt, so the lookup fails without reading input.
  RunResult failed = run({"remove", "-f", "nope"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, kNotice);
  EXPECT_EQ(failed.err, "Error: Alias not found: 'nope'\n");

  // Coloured: the sign is yellow and bold, the rest plain.
  fake.env["CLICOLOR_FORCE"] = "1";
  // CLICOLOR_FORCE colours output even though the console is not a terminal here.
  EXPECT_EQ(run({"-V"}).out.rfind("\x1b[1;33m\u26A0\x1b[0m Not running as Administrator", 0), 0u);
  EXPECT_EQ(run({"remove", "-f", "x"}).err, "\x1b[1;31mError:\x1b[0m Alias not found: 'x'\n");

  // With rights, -V prints only the version line.
  fake.admin = true;
  EXPECT_EQ(run({"-V"}).out, "tarnix 0.1.0\n");
}

TEST_F(CliRun, ListRowsAndColumns) {
  // An empty configuration gives the two-line hint instead of a table.
  RunResult none = run({"list"});
  EXPECT_EQ(none.out,
            "No Java versions configured.\n"
            "Use 'tarnix add <alias> <path>' to add one, or 'tarnix scan --auto-add' to auto-detect.\n");

  fake.add_jdk("C:\\jdk\\21", kRelease21);
  Config c;
  c.current = "java21";
  c.versions["java21"] = {"C:\\jdk\\21", "21.0.2", "Eclipse Adoptium"};
  // An entry whose folder the fake does not hold: version "unknown", blank vendor, and "[INVALID
  // PATH]" after the path. It sorts before java21, and only the current entry gets the ▶ sign in
  // place of the two leading spaces.
  c.versions["a"] = {"C:\\gone", std::nullopt, std::nullopt};
  configure(c);
  // Minimum widths show here: alias 10, version 12 ("21.0.2" plus 6 spaces), vendor 20 ("Eclipse
  // Adoptium" plus 4), each followed by two spaces.
  EXPECT_EQ(run({"list"}).out,
            "Configured Java Versions\n\n"
            "  a           unknown                             C:\\gone [INVALID PATH]\n"
            "\u25B6 java21      21.0.2        Eclipse Adoptium      C:\\jdk\\21\n"
            "\nTotal: 2 version(s) configured.\n");

  // Padding is inside the escapes: each cell is padded to its width first, then wrapped, so a
  // missing vendor becomes a dim run of 20 spaces.
  fake.env["CLICOLOR_FORCE"] = "1";
  EXPECT_EQ(run({"list"}).out,
            "\x1b[1;4mConfigured Java Versions\x1b[0m\n\n"
            "  a           \x1b[36munknown     \x1b[0m  \x1b[2m" +
                std::string(20, ' ') +
                "\x1b[0m  \x1b[2mC:\\gone\x1b[0m\x1b[1;31m [INVALID PATH]\x1b[0m\n"
                "\x1b[1;32m\u25B6\x1b[0m \x1b[1;32mjava21    \x1b[0m  \x1b[36m21.0.2      \x1b[0m  "
                "\x1b[2mEclipse Adoptium    \x1b[0m  \x1b[2mC:\\jdk\\21\x1b[0m\n"
                "\nTotal: 2 version(s) configured.\n");
  // Removed so the width cases below compare uncoloured rows.
  fake.env.erase("CLICOLOR_FORCE");

  // The alias column follows the longest alias in bytes.
  struct Case {
    std::string alias;
    std::size_t width;
  };
  for (const auto& k : std::vector<Case>{{"abcdefghijklmn", 14},
                                         {"\u00e9\u00e9\u00e9\u00e9\u00e9", 10},
                                         {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 12}}) {
    Config w;
    w.versions[k.alias] = {"C:\\jdk\\21", "21", "V"};
    configure(w);
    const std::string out = run({"list"}).out;
    // Padding counts shown characters while the width counts bytes: "ééééé" is 10 bytes and 5
    // characters, so it gets 10 − 5 = 5 spaces; six é make 12 bytes, 6 spaces; the 14-letter ASCII
    // alias fills its column and gets none.
    const std::string row =
        "  " + k.alias + std::string(k.width - (k.alias.size() == 14 ? 14 : k.alias.size() / 2), ' ') + "  21  ";
    EXPECT_NE(out.find(row), std::string::npos) << out;
  }
}

// A hand-edited config.json may hold terminal escapes in any text: on a
// terminal they are shown, not acted on, and the columns follow the texts as
// shown; to a pipe the texts are data and stay as stored.
TEST_F(CliRun, ControlCharactersInStoredTextsAreShownOnATerminal) {
  // An OSC title sequence ending in BEL, stored as the current alias.
  const std::string evil = "evil\x1b]0;pwned\x07";
  fake.add_jdk("C:\\jdk\\21", kRelease21);
  // The registry's JAVA_HOME also carries an escape; current reads it from there.
  fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", "C:\\other\x1b[2J");
  Config c;
  c.current = evil;
  // Escapes in path, version and vendor; the vendor's two bytes appear in the expected output as
  // \x9b.
  c.versions[evil] = {"C:\\jdk\\21\x1b[2J", "21\x1b[31m", "V\xC2\x9B"};
  c.versions["java21"] = {"C:\\jdk\\21", "21.0.2", "Temurin"};
  configure(c);
  fake.env["NO_COLOR"] = "1";
  // On a terminal with NO_COLOR, control characters are written as \xNN text.
  terminal = true;

  // Widths use the shown form: the alias shows as 20 characters, so java21 pads with 14;
  // "21\x1b[31m" shows as 10 characters, padded to 12; "V\x9b" shows as 5, padded to 20 with 15.
  EXPECT_EQ(run({"list"}).out,
            "Configured Java Versions\n\n"
            "\u25B6 evil\\x1b]0;pwned\\x07  21\\x1b[31m    V\\x9b" +
                std::string(15, ' ') + "  C:\\jdk\\21\\x1b[2J [INVALID PATH]\n" + "  java21" + std::string(14, ' ') +
                "  21.0.2        Temurin" + std::string(13, ' ') + "  C:\\jdk\\21\n" +
                "\nTotal: 2 version(s) configured.\n");
  // Both alias and registry path are escaped; the registry path is marked invalid because no JDK
  // lies there.
  const std::string current = run({"current"}).out;
  EXPECT_NE(current.find("  Config alias   : evil\\x1b]0;pwned\\x07\n"
                         "  JAVA_HOME      : C:\\other\\x1b[2J [invalid]\n"),
            std::string::npos)
      << current;
  const std::string doctor = run({"doctor"}).out;
  EXPECT_NE(doctor.find("JDK 'evil\\x1b]0;pwned\\x07'  "), std::string::npos) << doctor;
  EXPECT_NE(doctor.find("Run 'tarnix use \"evil\\x1b]0;pwned\\x07\"' to resync"), std::string::npos) << doctor;
  // With NO_COLOR no style escapes are added either, so no raw BEL or ESC may reach the output.
  for (const std::string& out : {current, doctor}) EXPECT_EQ(out.find_first_of("\x07\x1b"), std::string::npos) << out;

  // Coloured, the styles' own escapes stay around the shown text.
  fake.env.erase("NO_COLOR");
  // Coloured, the style codes wrap the escaped alias and do not mix with it.
  EXPECT_NE(run({"list"}).out.find("\x1b[1;32mevil\\x1b]0;pwned\\x07\x1b[0m"), std::string::npos);

  // To a pipe the stored bytes go out unchanged, raw escape included.
  terminal = false;
  fake.env["NO_COLOR"] = "1";
  EXPECT_NE(run({"list"}).out.find("\u25B6 " + evil + "  21\x1b[31m"), std::string::npos);
  EXPECT_NE(run({"current"}).out.find("  Config alias   : " + evil + "\n"), std::string::npos);
  // Showing never rewrote the configuration: the path keeps its escape.
  EXPECT_EQ(config().versions.at(evil).path, "C:\\jdk\\21\x1b[2J");
}

TEST_F(CliRun, AddLinesAndFailures) {
  fake.add_jdk("C:\\jdk\\21", kRelease21);
  // The typed path has a trailing backslash; the line repeats it, but the stored path drops it.
  RunResult ok = run({"add", "java21", "C:\\jdk\\21\\"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out,
            "Validating path... OK\n"
            "Probing JDK metadata... Done (Eclipse Adoptium 21.0.2)\n\n"
            "\u2714 Added alias 'java21' \u2192 C:\\jdk\\21\\\n"
            "Run 'tarnix use java21' to activate it.\n");
  EXPECT_EQ(config().versions.at("java21").path, "C:\\jdk\\21");

  // The duplicate is found only after validation and probing, so both progress lines precede the
  // error.
  RunResult dup = run({"add", "java21", "C:\\jdk\\21"});
  EXPECT_EQ(dup.status, 1);
  EXPECT_EQ(dup.out, "Validating path... OK\nProbing JDK metadata... Done (Eclipse Adoptium 21.0.2)\n");
  EXPECT_EQ(dup.err, "Error: Alias already exists: 'java21'\n");

  // A failed validation leaves "Validating path... " unfinished on out; the reason goes to err.
  RunResult missing = run({"add", "x", "C:\\nowhere"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Validating path... ");
  EXPECT_EQ(missing.err.rfind("Error: Invalid JDK path: Path does not exist: ", 0), 0u) << missing.err;

  // A JDK without a release file probes as "unknown unknown".
  fake.add_jdk("C:\\jdk\\bare");
  EXPECT_NE(run({"add", "bare", "C:\\jdk\\bare"}).out.find("Done (unknown unknown)\n"), std::string::npos);
}

// The hints after add and use name the alias so that they work when pasted:
// quoted when it holds a space, after "--" when it starts with '-'.
TEST_F(CliRun, HintsWorkWhenPasted) {
  fake.add_jdk("C:\\jdk\\21", kRelease21);
  // "--" ends option parsing, so "--help" becomes the alias, and the hint repeats the "--".
  RunResult dashed = run({"add", "--", "--help", "C:\\jdk\\21"});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_NE(dashed.out.find("\nRun 'tarnix use -- --help' to activate it.\n"), std::string::npos) << dashed.out;
  RunResult used = run({"use", "--", "--help"});
  EXPECT_EQ(used.status, 0) << used.err;
  EXPECT_EQ(config().current, "--help");

  // The space forces double quotes in both the add hint and use's export-shell hint.
  RunResult spaced = run({"add", "my jdk", "C:\\jdk\\21"});
  EXPECT_NE(spaced.out.find("\nRun 'tarnix use \"my jdk\"' to activate it.\n"), std::string::npos) << spaced.out;
  RunResult switched = run({"use", "my jdk"});
  EXPECT_NE(switched.out.find("  Or run 'tarnix export-shell \"my jdk\"' to apply in the current session.\n"),
            std::string::npos)
      << switched.out;
}

TEST_F(CliRun, AddStoresTheFullPathAndRefusesWhatCannotBeSwitchedTo) {
  fake.add_jdk("C:\\jdks\\jdk17", kRelease21);
  fake.add_jdk("C:\\odd;name\\jdk", kRelease21);
  fake.add_jdk("C:\\p%PATH%x", kRelease21);
  // A folder name ending in NUL, which the fake reports as a JDK so that only the path check can
  // refuse it.
  fake.add_jdk(std::string("C:\\jdks\\jdk17") + '\0', kRelease21);  // as the system sees it: a JDK
  // Relative paths resolve against this working folder: "." and "..\jdk17" both store as
  // C:\jdks\jdk17.
  fake.cwd = "C:\\jdks\\jdk17";
  RunResult rel = run({"add", "rel", "."});
  EXPECT_EQ(rel.status, 0) << rel.err;
  // The line shows the folder as typed; the configuration holds its full path.
  EXPECT_NE(rel.out.find("\u2714 Added alias 'rel' \u2192 .\n"), std::string::npos) << rel.out;
  EXPECT_EQ(run({"add", "up", "..\\jdk17"}).status, 0);
  EXPECT_EQ(config().versions.at("rel").path, "C:\\jdks\\jdk17");
  EXPECT_EQ(config().versions.at("up").path, "C:\\jdks\\jdk17");

  struct Case {
    const char* alias;
    std::string path;
    const char* out;
    const char* err;
  } cases[] = {
      {"", "C:\\jdks\\jdk17", "", "Error: Alias must not be empty or only white space\n"},
      {" \t", "C:\\jdks\\jdk17", "", "Error: Alias must not be empty or only white space\n"},
      {"\x1b[31m", "C:\\jdks\\jdk17", "",
       "Error: Alias must not contain control or invisible formatting characters (it holds U+001B)\n"},
      {"odd", "C:\\odd;name\\jdk", "Validating path... ",
       "Error: Invalid JDK path: Folder contains ';', which separates Path entries: C:\\odd;name\\jdk\n"},
      {"pct", "C:\\p%PATH%x", "Validating path... ",
       "Error: Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: "
       "C:\\p%PATH%x\n"},
      {"nul", std::string("C:\\jdks\\jdk17") + '\0', "Validating path... ",
       "Error: Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: "
       "C:\\jdks\\jdk17\\x00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    RunResult r = run({"add", c.alias, c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  // Only rel and up were stored; every refused add left the configuration unchanged.
  EXPECT_EQ(config().versions.size(), 2u);
}

TEST_F(CliRun, RemoveAsksFirst) {
  struct Case {
    std::optional<std::string> input;
    bool removes;
  };
  // Yes is a single y or Y once surrounding white space and the line end are trimmed, with or
  // without a newline. Only the first line counts: "\ny\n" answers with the empty line and
  // cancels. Empty input cancels too, still with status 0.
  for (const auto& k : std::vector<Case>{{"y\n", true},
                                         {"Y\n", true},
                                         {" y \n", true},
                                         {"y", true},
                                         {"\ty\r\n", true},
                                         {"yes\n", false},
                                         {"n\n", false},
                                         {"\n", false},
                                         {"", false},
                                         {"yy\n", false},
                                         {"\n"
                                          "y\n",
                                          false}}) {
    Config c;
    c.versions["java21"] = {"C:\\jdk\\21", std::nullopt, std::nullopt};
    configure(c);
    RunResult r = run({"remove", "java21"}, k.input);
    EXPECT_EQ(r.status, 0);
    // Exactly one read per prompt, however much input waits.
    EXPECT_EQ(r.reads, 1);
    EXPECT_EQ(r.out, std::string("Remove alias 'java21'? [y/N] ") +
                         (k.removes ? "\u2714 Removed alias 'java21'.\n" : "Cancelled.\n"))
        << *k.input;
    EXPECT_EQ(config().versions.count("java21"), k.removes ? 0u : 1u) << *k.input;
  }

  // The prompt comes before the alias is looked up.
  RunResult unknown = run({"remove", "nope"}, "y\n");
  // The answer was yes, yet the missing alias still fails with status 1 after the prompt.
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "Remove alias 'nope'? [y/N] ");
  EXPECT_EQ(unknown.err, "Error: Alias not found: 'nope'\n");

  // --force neither reads nor prints anything on out, even for an unknown alias.
  RunResult forced = run({"remove", "--force", "nope"});
  EXPECT_EQ(forced.reads, 0);
  EXPECT_EQ(forced.out, "");

  // A read that fails is an error with status 1, not a cancel.
  RunResult broken = run({"remove", "nope"}, std::nullopt);
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, "Error: read failed\n");

  // Removing the current alias clears it.
  Config c;
  c.current = "java21";
  c.versions["java21"] = {"C:\\jdk\\21", std::nullopt, std::nullopt};
  configure(c);
  // Removing the current alias also clears current in the stored configuration.
  EXPECT_EQ(run({"remove", "-f", "java21"}).out, "\u2714 Removed alias 'java21'.\n");
  EXPECT_EQ(config().current, std::nullopt);
}

TEST_F(CliRun, UseWithAndWithoutTheMachineEnvironment) {
  fake.add_jdk("C:\\jdk\\21", kRelease21);
  fake.add_jdk("C:\\jdk\\bare");
  Config c;
  c.versions["java21"] = {"C:\\jdk\\21", "21.0.2", "Eclipse Adoptium"};
  c.versions["bare"] = {"C:\\jdk\\bare", std::nullopt, std::nullopt};
  configure(c);

  // Writes to HKLM allowed and rights present: both the HKCU and HKLM lines appear.
  fake.deny_hklm_write = false;
  RunResult ok = run({"use", "java21"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out,
            "Switching to 'java21'... Done\n\n"
            "\u2714 Active version : java21\n"
            "  JAVA_HOME      : C:\\jdk\\21\n"
            "  Java version   : 21.0.2\n\n"
            "\u2139 PATH and JAVA_HOME updated in user environment (HKCU).\n"
            "\u2714 System environment (HKLM) updated \u2014 all users and new processes will see the change.\n"
            "\u26A0 Open a new terminal for the changes to take effect in shells.\n"
            "  Or run 'tarnix export-shell java21' to apply in the current session.\n");
  EXPECT_EQ(config().current, std::optional<std::string>("java21"));

  // Without rights and with HKLM writes refused, use still succeeds (status 0) and shows the
  // warning text from system_update_warning().
  fake.deny_hklm_write = true;
  fake.admin = false;
  fake.env["CLICOLOR_FORCE"] = "1";
  RunResult warned = run({"use", "bare"});
  EXPECT_EQ(warned.status, 0);
  const std::string o = warned.out;
  // No version line for an entry without one.
  EXPECT_NE(o.find("  JAVA_HOME      : \x1b[36mC:\\jdk\\bare\x1b[0m\n\n"), std::string::npos) << o;
  EXPECT_NE(o.find("\x1b[33m\u26A0\x1b[0m System environment (HKLM) not updated: \x1b[2m" + system_update_warning() +
                   "\x1b[0m\n  Run as Administrator to also apply changes system-wide.\n"),
            std::string::npos)
      << o;
  EXPECT_NE(o.find(" Open a \x1b[1mnew\x1b[0m terminal"), std::string::npos);
  EXPECT_NE(o.find("\x1b[34m\u2139\x1b[0m PATH"), std::string::npos);
  fake.env.erase("CLICOLOR_FORCE");
  fake.admin = true;

  // Lookup is case-sensitive: "Java21" misses "java21", leaving the progress line open.
  RunResult missing = run({"use", "Java21"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Switching to 'Java21'... ");
  EXPECT_EQ(missing.err, "Error: Alias not found: 'Java21'\n");
}

TEST_F(CliRun, CurrentStatusLines) {
  // Nothing configured, nothing in the registry and nothing found on PATH.
  RunResult bare = run({"current"});
  EXPECT_EQ(bare.out,
            "Current Java Status\n\n"
            "  Config alias   : not set\n"
            "  JAVA_HOME      : not set\n"
            "  java in PATH   : not found (open a new terminal to pick up changes)\n");

  // The registry's JAVA_HOME names a folder that exists but is not a JDK, hence "[invalid]" while
  // the config alias is still shown.
  fake.add_dir("C:\\not-a-jdk");
  fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", "C:\\not-a-jdk");
  fake.add_jdk("C:\\jdk\\21", kRelease21);
  // The faked result of the PATH lookup; its first line, CRLF removed, is the shown path.
  fake.where_output = platform::ProcessOutput{0, "C:\\jdk\\21\\bin\\java.exe\r\n", ""};
  // Outputs are keyed by the lower-cased program path. java -version writes to stderr; each line
  // is indented by four spaces, the empty one included.
  fake.program_outputs[text::to_lower("C:\\jdk\\21\\bin\\java.exe")] =
      platform::ProcessOutput{0, "", "openjdk version \"21.0.2\"\r\n\r\nOpenJDK 64-Bit Server VM\r\n"};
  Config c;
  c.current = "java21";
  c.versions["java21"] = {"C:\\jdk\\21", "21.0.2", "V"};
  configure(c);
  RunResult full = run({"current"});
  EXPECT_EQ(full.out,
            "Current Java Status\n\n"
            "  Config alias   : java21\n"
            "  JAVA_HOME      : C:\\not-a-jdk [invalid]\n"
            "  java in PATH   : C:\\jdk\\21\\bin\\java.exe\n\n"
            "  java -version output:\n"
            "    openjdk version \"21.0.2\"\n"
            "    \n"
            "    OpenJDK 64-Bit Server VM\n");
}

TEST_F(CliRun, ScanListsAndAddsUnderUniqueAliases) {
  RunResult none = run({"scan"});
  EXPECT_EQ(none.out,
            "Scanning for installed JDKs...\n"
            "No JDKs found in common install locations.\n"
            "Add one manually with: 'tarnix add <alias> <path>'\n");

  // Both JDKs are version 21, so both suggest java21; auto-add makes the second unique as
  // java21-2.
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", kRelease21);
  fake.add_jdk("C:\\Program Files\\Eclipse Adoptium\\jdk-21.0.1", kRelease21);
  RunResult listed = run({"scan"});
  EXPECT_NE(listed.out.find("Found 2 JDK(s):\n\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(
                "  [new] C:\\Program Files\\Java\\jdk-21 \u2014 Eclipse Adoptium 21.0.2  (suggested alias: java21)\n"),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("\nRun 'tarnix scan --auto-add' to add all new ones automatically.\n"
                            "Or run 'tarnix add <alias> <path>' to add a specific one.\n"),
            std::string::npos);
  // A plain scan only lists; nothing is stored.
  EXPECT_TRUE(config().versions.empty());

  RunResult added = run({"scan", "--auto-add"});
  EXPECT_NE(added.out.find("    \u2714 Added as 'java21'\n"), std::string::npos) << added.out;
  EXPECT_NE(added.out.find("    \u2714 Added as 'java21-2'\n"), std::string::npos) << added.out;
  EXPECT_NE(added.out.find("\n\u2714 Added 2 new JDK(s) to config.\n"), std::string::npos) << added.out;
  EXPECT_EQ(config().versions.size(), 2u);

  // -a is the short form; both JDKs now match stored entries and nothing is added.
  RunResult again = run({"scan", "-a"});
  EXPECT_NE(again.out.find("  [already configured] "), std::string::npos);
  EXPECT_EQ(again.out.find("Added as"), std::string::npos);
  EXPECT_NE(again.out.find("\nNo new JDKs were added (all already configured).\n"), std::string::npos);

  // A JDK found under a relative JAVA_HOME is stored under its full path.
  fake.add_jdk("C:\\jdks\\jdk-17", "JAVA_VERSION=\"17.0.1\"\n");
  fake.cwd = "C:\\jdks";
  // A relative JAVA_HOME resolves against fake.cwd before storing.
  fake.env["JAVA_HOME"] = "jdk-17";
  RunResult relative = run({"scan", "--auto-add"});
  EXPECT_NE(relative.out.find("    \u2714 Added as 'java17'\n"), std::string::npos) << relative.out;
  EXPECT_EQ(config().versions.at("java17").path, "C:\\jdks\\jdk-17");
  // ... and found there again, it is the one already configured.
  RunResult relative_again = run({"scan", "--auto-add"});
  // Listed as found ("jdk-17"), but matched through its full path to the stored entry.
  EXPECT_NE(relative_again.out.find("  [already configured] jdk-17 "), std::string::npos) << relative_again.out;
  EXPECT_EQ(relative_again.out.find("Added as"), std::string::npos) << relative_again.out;
  EXPECT_EQ(config().versions.size(), 3u);
  fake.env.erase("JAVA_HOME");

  // A JDK without vendor and version: a dimmed "?" for each.
  fake.add_jdk("C:\\Program Files\\Java\\jdk-x");
  fake.env["CLICOLOR_FORCE"] = "1";
  EXPECT_NE(run({"scan"}).out.find(" \u2014 \x1b[2m?\x1b[0m \x1b[2m?\x1b[0m  (\x1b[2msuggested alias: "),
            std::string::npos);
}

TEST_F(CliRun, ScanGoesOnWhenAnAddFails) {
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", kRelease21);
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21b", kRelease21);
  // The configuration cannot be written: every add fails, the scan goes on.
  fake.fail_writes.insert(tarnix::testing::FakePlatform::norm("C:\\Users\\tester\\AppData\\Roaming\\tarnix"));
  RunResult r = run({"scan", "--auto-add"});
  // Failed adds are reported per JDK, yet the scan itself ends with status 0.
  EXPECT_EQ(r.status, 0);
  std::size_t fails = 0;
  // The first match needs the "Configuration error" text; later ones need only the prefix,
  // searched from one past the last hit.
  for (std::size_t p = r.out.find("    \u2717 Failed to add: Configuration error: "); p != std::string::npos;
       p = r.out.find("    \u2717 Failed to add: ", p + 1)) {
    ++fails;
  }
  EXPECT_EQ(fails, 2u) << r.out;
  EXPECT_NE(r.out.find("\nNo new JDKs were added (all already configured).\n"), std::string::npos);
}

TEST_F(CliRun, DoctorReportAndSummary) {
  fake.add_jdk("C:\\jdk\\21", kRelease21);
  Config c;
  // current names an alias not in versions, which fails the Current Version check.
  c.current = "missing";
  c.versions["a-very-long-alias-name"] = {"C:\\jdk\\21", "21", "V"};
  configure(c);
  RunResult r = run({"doctor"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Diagnostics Report\n\n", 0), 0u);
  // The per-JDK check name "JDK 'a-very-long-alias-name'" (28) widens the column.
  EXPECT_NE(r.out.find("\u2714  JDK 'a-very-long-alias-name'  "), std::string::npos) << r.out;
  // Check names pad to the longest: "JDK 'a-very-long-alias-name'" is 28 characters, so "Current
  // Version" (15) gets 13 spaces. The minimum is 20, as the next test shows.
  EXPECT_NE(r.out.find("\u2717  Current Version" + std::string(28 - 15, ' ') + "  "), std::string::npos) << r.out;
  // A suggestion sits under the message column.
  EXPECT_NE(r.out.find("\n   " + std::string(28, ' ') + "  \u21B3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nSummary: "), std::string::npos);
  EXPECT_NE(r.out.find("\n\nConfig file location: C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json\n"),
            std::string::npos)
      << r.out;

  fake.env["CLICOLOR_FORCE"] = "1";
  EXPECT_NE(run({"doctor"}).out.find("Summary: \x1b[1;32m"), std::string::npos);
}

TEST_F(CliRun, DoctorWarnsOfAnUnparsableConfig) {
  const std::string file = "C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json";
  // Truncated JSON, which the loader cannot parse.
  fake.add_file(file, "{\"versions\": {");
  RunResult r = run({"doctor"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\u26A0  Config" + std::string(20 - 6, ' ') + "  Config file could not be read ("),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\u21B3 Fix " + file + " by hand, or leave it: the next change keeps it as " + file + ".bak"),
            std::string::npos)
      << r.out;
  // The doctor only reports: the file stays byte for byte as written.
  EXPECT_EQ(fake.file_content(file), "{\"versions\": {");
}

TEST_F(CliRun, ExportShell) {
  Config c;
  c.versions["java21"] = {"C:\\jdk\\21", "21", "V"};
  c.versions["edited"] = {"C:\\jdk\\21\\\\", "21", "V"};
  // A path holding CR LF and a command, which export-shell must refuse.
  c.versions["evil"] = {"C:\\jdk\\21\r\ncalc.exe", "21", "V"};
  c.versions["quote"] = {"C:\\Users\\O'Brien\\jdk", "21", "V"};
  c.versions["percent"] = {"C:\\h\\100%\\jdk", "21", "V"};
  c.versions["dquote"] = {"C:\\a\"&calc&\"", "21", "V"};
  configure(c);
  // Forced colour must not reach the snippet, since it is meant to be pasted.
  fake.env["CLICOLOR_FORCE"] = "1";  // the snippet is never styled

  EXPECT_EQ(run({"export-shell", "java21"}).out,
            "# Run these commands in your current PowerShell session:\n"
            "$env:JAVA_HOME = 'C:\\jdk\\21'\n"
            "$env:PATH = 'C:\\jdk\\21\\bin;' + $env:PATH\n");
  // Several spellings name PowerShell; CMD matches in upper case too.
  for (const char* name : {"PS1", "PowerShell", "ps"}) {
    EXPECT_EQ(run({"export-shell", "java21", "--shell", name}).status, 0) << name;
  }
  // Inside CMD's quoted SET the doubled trailing backslash stays as stored.
  EXPECT_EQ(run({"export-shell", "edited", "--shell", "CMD"}).out,
            ":: Run these commands in your current CMD session:\n"
            "SET \"JAVA_HOME=C:\\jdk\\21\\\\\"\n"
            "SET \"PATH=C:\\jdk\\21\\bin;%PATH%\"\n");
  // Offset 57 is the length of the PowerShell header line with its newline, so the JAVA_HOME line
  // follows it directly; a single quote is doubled.
  EXPECT_EQ(run({"export-shell", "quote"}).out.find("$env:JAVA_HOME = 'C:\\Users\\O''Brien\\jdk'\n"), 57u);
  // PowerShell takes a '%' literally inside single quotes.
  EXPECT_EQ(run({"export-shell", "percent", "--shell", "ps"}).out.find("$env:JAVA_HOME = 'C:\\h\\100%\\jdk'\n"), 57u);

  fake.env.erase("CLICOLOR_FORCE");
  struct Case {
    std::vector<std::string> argv;
    std::string err;
  };
  // Every refusal gives status 1 and nothing on out. " cmd" is not trimmed. With "JAVA21" and
  // shell "sh" the alias error wins, so the alias is checked before the shell name. "bat" gets the
  // same '%' refusal as "cmd".
  for (const auto& k : std::vector<Case>{
           {{"export-shell", "java21", "--shell", "fish"}, "Error: Unknown shell 'fish'. Use 'powershell' or 'cmd'.\n"},
           {{"export-shell", "java21", "--shell", " cmd"}, "Error: Unknown shell ' cmd'. Use 'powershell' or 'cmd'.\n"},
           {{"export-shell", "JAVA21", "--shell", "sh"}, "Error: Alias 'JAVA21' not found\n"},
           {{"export-shell", "evil"},
            "Error: The path of alias 'evil' contains control characters; refusing to print shell commands for it.\n"},
           {{"export-shell", "percent", "--shell", "cmd"},
            "Error: The path of alias 'percent' contains '%', which CMD would expand; refusing to print CMD commands "
            "for it.\n"},
           {{"export-shell", "percent", "--shell", "bat"},
            "Error: The path of alias 'percent' contains '%', which CMD would expand; refusing to print CMD commands "
            "for it.\n"},
           {{"export-shell", "dquote", "--shell", "cmd"},
            "Error: The path of alias 'dquote' contains '\"', which would end CMD's quoted assignment; refusing to "
            "print "
            "CMD commands for it.\n"},
       }) {
    RunResult r = run(k.argv);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, k.err);
  }
}

TEST_F(CliRun, AConfigurationThatCannotBeReadFailsTheHandler) {
  // A folder where config.json should be makes loading fail rather than look empty.
  fake.add_dir("C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json");  // a folder where the file should be
  for (const char* sub : {"list", "current"}) {
    RunResult r = run({sub});
    // Both handlers fail with status 1 and print nothing on out.
    EXPECT_EQ(r.status, 1) << sub;
    EXPECT_EQ(r.out, "") << sub;
    EXPECT_EQ(r.err.rfind("Error: Configuration error: ", 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace tarnix::cli
