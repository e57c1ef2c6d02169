// JDK folder checks, inspection and `-version` capture.
#include "core/java/inspect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/java/error.h"
#include "core/platform/platform.h"
#include "core/text/split.h"
#include "tests/core/fixture_paths.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using platform::ProcessOutput;
using testing::FakePlatform;

// Installs one fake platform as the current platform for the whole test. launcher_prints replaces
// its runner with one that records each program started.
class InspectTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  // Members are built in declaration order, so this is built after `fake` and destroyed before it;
  // the install lasts exactly as long as the fixture.
  platform::ScopedPlatform scoped{fake};

  // Every program started answers with `err` on its error stream.
  void launcher_prints(std::string err, std::string out = {}, int code = 0) {
    // The texts are captured by value, so the runner stays valid after launcher_prints returns.
    // Every start must ask only for -version.
    fake.runner = [this, err, out, code](const std::string& program,
                                         const std::vector<std::string>& args) -> std::optional<ProcessOutput> {
      started.push_back(program);
      EXPECT_EQ(args, std::vector<std::string>{"-version"});
      return ProcessOutput{code, out, err};
    };
  }
  std::vector<std::string> started;
};

// Turns a check_jdk_root result into one string: "ok" on success, otherwise the error's payload,
// after asserting its kind. The payload lacks the "Invalid JDK path: " prefix that error_message
// adds.
std::string check_detail(std::string_view path) {
  auto r = check_jdk_root(path);
  if (r) return "ok";
  EXPECT_EQ(r.error().kind(), CoreError::Kind::InvalidJdkPath);
  return r.error().payload();
}

// The checks run in order: the path exists, it is a directory, bin\java.exe is present,
// bin\javac.exe is present. The first failure decides. Its message quotes the path exactly as
// given, case and trailing separators included. A folder with java.exe but no javac.exe is called
// a JRE.
TEST_F(InspectTest, CheckJdkRootReportsTheFirstFailingTestWithThePathAsGiven) {
  fake.add_jdk("C:\\jdk");
  fake.add_jdk("C:\\jre", std::nullopt, /*jre=*/true);
  fake.add_dir("C:\\empty");
  fake.add_file("C:\\file.txt", "x");
  // Only presence is checked, not kind: a folder named java.exe passes, as the C:\odd case shows.
  fake.add_dir("C:\\odd\\bin\\java.exe");  // a folder named java.exe counts as present
  fake.add_dir("C:\\odd\\bin\\javac.exe");
  // The current folder is a valid JDK, yet the empty path still fails as not existing, so it is
  // never resolved against the current folder.
  fake.add_jdk(fake.cwd);  // an empty path still names no folder
  struct Case {
    const char* path;
    std::string detail;
  } cases[] = {
      {"C:\\missing\\bin\\java.exe", "Path does not exist: C:\\missing\\bin\\java.exe"},
      {"C:\\Missing\\/", "Path does not exist: C:\\Missing\\/"},
      {"C:\\jdk\\bin\\java.exe", "Path is not a directory: C:\\jdk\\bin\\java.exe"},
      {"C:\\file.txt", "Path is not a directory: C:\\file.txt"},
      {"C:\\empty", "bin\\java.exe not found in: C:\\empty"},
      {"C:\\jre", "bin\\javac.exe not found in: C:\\jre (this looks like a JRE, not a full JDK)"},
      {"c:\\JRE\\", "bin\\javac.exe not found in: c:\\JRE\\ (this looks like a JRE, not a full JDK)"},
      {"C:\\jdk", "ok"},
      {"c:/JDK/", "ok"},
      {"C:\\odd", "ok"},
      {"", "Path does not exist: "},
  };
  // Lookups ignore case and separator kind, so c:/JDK/ finds C:\jdk, while the message still
  // echoes the input.
  for (const auto& c : cases) EXPECT_EQ(check_detail(c.path), c.detail) << c.path;

  auto missing = check_jdk_root("C:\\nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_message(missing.error()), "Invalid JDK path: Path does not exist: C:\\nope");
}

// A release file and an answering launcher are both available, yet the check only looks at what
// exists.
TEST_F(InspectTest, CheckJdkRootReadsNoFileAndStartsNoProgram) {
  fake.add_jdk("C:\\jdk", "JAVA_VERSION=\"17\"\n");
  launcher_prints("openjdk version \"17\"");
  EXPECT_TRUE(check_jdk_root("C:\\jdk"));
  EXPECT_TRUE(started.empty());
}

// What the `release` file gives. When it gives no version, the launcher is
// asked; it answers `openjdk version "11.0.99"` here.
TEST(InspectRules, ReleaseFile) {
  // What the probe takes when release gives no version: the launcher's quoted version, with
  // OpenJDK as vendor because the line starts with openjdk.
  const std::optional<ProbeResult> from_launcher = ProbeResult{"11.0.99", "OpenJDK"};
  struct Case {
    const char* name;
    std::string release;
    std::optional<ProbeResult> expected;
  } cases[] = {
      {"quoted values", "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.2\"\n",
       ProbeResult{"17.0.2", "Eclipse Adoptium"}},
      {"no vendor", "JAVA_VERSION=\"21.0.1\"\n", ProbeResult{"21.0.1", "Unknown"}},
      {"unquoted value taken whole", "JAVA_VERSION=21 LTS\nIMPLEMENTOR=Acme", ProbeResult{"21 LTS", "Acme"}},
      {"two pairs of quotes", "JAVA_VERSION=\"\"17\"\"\n", ProbeResult{"17", "Unknown"}},
      {"space after closing quote keeps it", "JAVA_VERSION=\"17\" \n", ProbeResult{"17\" ", "Unknown"}},
      {"single quotes stay", "JAVA_VERSION='17'\n", ProbeResult{"'17'", "Unknown"}},
      {"empty value", "JAVA_VERSION=\nIMPLEMENTOR=\"\"\n", ProbeResult{"", ""}},
      {"last occurrence wins", "JAVA_VERSION=\"1\"\nIMPLEMENTOR=\"A\"\nJAVA_VERSION=\"2\"\nIMPLEMENTOR=\"B\"\n",
       ProbeResult{"2", "B"}},
      {"CRLF line ends", "IMPLEMENTOR=\"Azul\"\r\nJAVA_VERSION=\"17.0.9\"\r\nOS=\"x\"\r\n",
       ProbeResult{"17.0.9", "Azul"}},
      {"lone CR stays in the line", "JAVA_VERSION=\"1\r7\"\n", ProbeResult{"1\r7", "Unknown"}},
      {"CR of an unended last line stays", "IMPLEMENTOR=\"A\"\r\nJAVA_VERSION=\"17\"\r", ProbeResult{"17\"\r", "A"}},
      {"other keys ignored", "JAVA_VERSION_DATE=\"2024\"\nJAVA_VERSION=\"9\"\nIMPLEMENTOR_VERSION=\"x\"\n",
       ProbeResult{"9", "Unknown"}},
      {"spaces around =", "JAVA_VERSION = \"17\"\n", from_launcher},
      {"key in lower case", "java_version=\"17\"\n", from_launcher},
      {"key not at line start", " JAVA_VERSION=\"17\"\n", from_launcher},
      {"vendor without version: launcher's vendor", "IMPLEMENTOR=\"Acme\"\n", from_launcher},
      {"not UTF-8", "JAVA_VERSION=\"17\xff\"\n", from_launcher},
      {"empty file", "", from_launcher},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    platform::ScopedPlatform use(local);
    local.add_jdk("C:\\jdk", c.release);
    int runs = 0;
    local.runner = [&](const std::string&, const std::vector<std::string>&) -> std::optional<ProcessOutput> {
      ++runs;
      return ProcessOutput{0, "", "openjdk version \"11.0.99\" 2024-01-01\n"};
    };
    // Only lines starting exactly with JAVA_VERSION= or IMPLEMENTOR= count, and the last of each
    // wins. A \r is dropped only before \n. Double quotes are stripped at each end separately. An
    // empty value counts as given, and a missing vendor becomes Unknown. An IMPLEMENTOR line
    // alone, or a file that is not UTF-8, sends the probe to the launcher.
    EXPECT_EQ(probe_metadata("C:\\jdk"), c.expected);
    EXPECT_EQ(runs, c.expected == from_launcher ? 1 : 0) << "a version from release must start no program";
  }
}

// A `release` file is read up to a size no real one comes near; a larger one
// gives no version, as an unreadable one, and the launcher is asked.
TEST_F(InspectTest, ReleaseFileOverTheSizeLimitGivesNoVersion) {
  // Both files start with a valid version line, padded with # to exactly the limit and to one byte
  // past it, so only size decides.
  const std::string line = "JAVA_VERSION=\"17.0.2\"\n";
  fake.add_jdk("C:\\at-limit", line + std::string(kReleaseSizeLimit - line.size(), '#'));
  fake.add_jdk("C:\\over-limit", line + std::string(kReleaseSizeLimit - line.size() + 1, '#'));
  launcher_prints("openjdk version \"11.0.99\"\n");
  EXPECT_EQ(probe_metadata("C:\\at-limit"), (ProbeResult{"17.0.2", "Unknown"}));
  EXPECT_TRUE(started.empty());
  // Over the limit the file counts as unreadable, the launcher runs once, and its version replaces
  // the file's.
  EXPECT_EQ(probe_metadata("C:\\over-limit"), (ProbeResult{"11.0.99", "OpenJDK"}));
  EXPECT_EQ(started.size(), 1u);
}

// What the launcher's error stream gives, for a JDK without `release`.
TEST(InspectRules, LauncherOutput) {
  struct Case {
    const char* name;
    std::string err;
    std::string out;
    std::optional<ProbeResult> expected;
  } cases[] = {
      {"openjdk", "openjdk version \"17.0.2\" 2022-01-18\nOpenJDK Runtime Environment (build 17.0.2+8)\n", "",
       ProbeResult{"17.0.2", "OpenJDK"}},
      {"java", "java version \"1.8.0_301\"\r\nJava(TM) SE Runtime Environment\r\n", "",
       ProbeResult{"1.8.0_301", "Oracle"}},
      {"capital OpenJDK", "OpenJDK version \"17\"\n", "", ProbeResult{"17", "Unknown"}},
      {"other first word", "  openjdk version \"17\"\n", "", ProbeResult{"17", "Unknown"}},
      {"earlier lines without version passed over",
       "Picked up JAVA_TOOL_OPTIONS: -Xmx1g\nopenjdk version \"21\" 2023-09-19\n", "", ProbeResult{"21", "OpenJDK"}},
      {"version line without quotes passed over", "openjdk version 17\njava version \"1.8.0\"\n", "",
       ProbeResult{"1.8.0", "Oracle"}},
      {"one quote is not enough", "openjdk version \"17\n", "", std::nullopt},
      {"Version in capitals does not count", "openjdk Version \"17\"\n", "", std::nullopt},
      {"empty quotes", "openjdk version \"\" x\n", "", ProbeResult{"", "OpenJDK"}},
      {"text between the first two quotes", "java version \"1.8\" \"x\"\n", "", ProbeResult{"1.8", "Oracle"}},
      {"invalid bytes replaced", "openjdk version \"17\xff\"\n", "", ProbeResult{"17\xEF\xBF\xBD", "OpenJDK"}},
      {"standard output is not looked at", "", "openjdk version \"17\"\n", std::nullopt},
      {"nothing printed", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    platform::ScopedPlatform use(local);
    local.add_jdk("C:\\jdk");
    std::vector<std::string> programs;
    local.runner = [&](const std::string& program,
                       const std::vector<std::string>& args) -> std::optional<ProcessOutput> {
      programs.push_back(program);
      EXPECT_EQ(args, std::vector<std::string>{"-version"});
      return ProcessOutput{3, c.out, c.err};  // the exit status is ignored
    };
    // Only the error stream is read. The first line containing `version "` with a closing quote
    // gives the text between its first two quotes. The vendor is OpenJDK or Oracle only when that
    // line starts exactly with openjdk or java, and Unknown otherwise.
    EXPECT_EQ(probe_metadata("C:\\jdk"), c.expected);
    ASSERT_EQ(programs.size(), 1u);
    // The launcher is always the folder's bin\java.exe, compared in the fake's normalised form.
    EXPECT_EQ(FakePlatform::norm(programs[0]), FakePlatform::norm("C:\\jdk\\bin\\java.exe"));
  }
}

TEST_F(InspectTest, ProbeWithoutUsableLauncherGivesNothing) {
  fake.add_dir("C:\\nolauncher");
  launcher_prints("openjdk version \"17\"");
  // With neither release nor bin\java.exe, the probe gives up before starting anything.
  EXPECT_EQ(probe_metadata("C:\\nolauncher"), std::nullopt);
  EXPECT_TRUE(started.empty()) << "no java.exe, nothing to start";

  fake.add_jdk("C:\\broken");
  fake.runner = [](const std::string&, const std::vector<std::string>&) -> std::optional<ProcessOutput> {
    return std::nullopt;  // cannot be started
  };
  // A launcher that cannot be started gives no metadata rather than an error.
  EXPECT_EQ(probe_metadata("C:\\broken"), std::nullopt);
}

// The error stream and then the output are joined directly and trimmed of Unicode white space at
// both ends. The exit code is ignored. Text that is empty after trimming, or a program that cannot
// start, gives nothing.
TEST_F(InspectTest, QueryVersionTextJoinsErrorThenOutputTrimmed) {
  struct Case {
    const char* name;
    std::optional<ProcessOutput> run;
    std::optional<std::string> expected;
  } cases[] = {
      {"both streams", ProcessOutput{0, "out line\n", "\r\nerr 1\nerr 2\n"}, "err 1\nerr 2\nout line"},
      {"output only", ProcessOutput{0, "javac 17.0.2\r\n", ""}, "javac 17.0.2"},
      {"failing program still gives its text", ProcessOutput{1, "", "Error: bad\n"}, "Error: bad"},
      {"unicode spaces trimmed", ProcessOutput{0, "v 1\xE3\x80\x80", "\xC2\xA0"}, "v 1"},
      {"invalid bytes replaced", ProcessOutput{0, "", "a\xff"}, "a\xEF\xBF\xBD"},
      {"white space only", ProcessOutput{0, " \n", "\t\r\n"}, std::nullopt},
      {"nothing", ProcessOutput{0, "", ""}, std::nullopt},
      {"cannot be started", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.runner = [&](const std::string& program, const std::vector<std::string>& args) {
      EXPECT_EQ(program, "C:\\x\\javac.exe");
      EXPECT_EQ(args, std::vector<std::string>{"-version"});
      return c.run;
    };
    EXPECT_EQ(query_version_text("C:\\x\\javac.exe"), c.expected);
  }
}

// make_entry stores the path with trailing separators of both kinds removed, so "\/" leaves an
// empty path. An entry is still made when the probe finds nothing, with empty version and vendor.
TEST_F(InspectTest, MakeEntryProbesThePathAsGivenAndStoresItTrimmed) {
  fake.add_jdk("C:\\jdk", "JAVA_VERSION=\"17.0.1\"\nIMPLEMENTOR=\"Oracle Corporation\"\n");
  EXPECT_EQ(make_entry("C:\\jdk\\"), (JdkEntry{"C:\\jdk", "17.0.1", "Oracle Corporation"}));
  EXPECT_EQ(make_entry("C:\\not-a-jdk/"), (JdkEntry{"C:\\not-a-jdk", std::nullopt, std::nullopt}));
  EXPECT_EQ(make_entry("\\/"), (JdkEntry{"", std::nullopt, std::nullopt}));
}

// --- with the native platform and real child processes ---

namespace fs = std::filesystem;
using testing::install_launcher;
using testing::TempDir;
using testing::write_text;

// Real child processes here: the launcher prints its configured streams and exits 1, which the
// probe ignores.
TEST(InspectNative, FixtureJdkInspectedThroughItsLauncher) {
  TempDir tmp;
  const fs::path root = tmp.path() / "Program Files" / "Zulu" / "zulu-21";
  install_launcher(root / "bin" / "java.exe", "openjdk version \"21.0.3\" 2024-04-16 LTS\nOpenJDK Runtime\n", "ignored",
                   1);
  install_launcher(root / "bin" / "javac.exe", "", "javac 21.0.3\n");
  const std::string path = root.string();
  EXPECT_TRUE(check_jdk_root(path));
  EXPECT_EQ(probe_metadata(path), (ProbeResult{"21.0.3", "OpenJDK"}));
  EXPECT_EQ(query_version_text((root / "bin" / "javac.exe").string()), "javac 21.0.3");
  // Both streams are joined, error first, including the output that the probe passed over.
  EXPECT_EQ(query_version_text((root / "bin" / "java.exe").string()),
            "openjdk version \"21.0.3\" 2024-04-16 LTS\nOpenJDK Runtime\nignored");
  EXPECT_EQ(query_version_text((root / "bin" / "missing.exe").string()), std::nullopt);

  // A release file added afterwards now decides the vendor over the launcher's OpenJDK, with CRLF
  // line ends.
  write_text(root / "release", "IMPLEMENTOR=\"Azul Systems, Inc.\"\r\nJAVA_VERSION=\"21.0.3\"\r\n");
  // Probed with its trailing separators, stored without them.
  EXPECT_EQ(make_entry(path + "\\/\\"), (JdkEntry{path, "21.0.3", "Azul Systems, Inc."}));
}

#ifndef _WIN32
// The values that a real JDK's `release` file holds, read independently.
std::optional<std::string> release_value(const fs::path& release, const std::string& key) {
  // Takes the last line that starts with KEY=" and ends with a further quote. The size test keeps
  // the opening quote from also counting as the closing one. A missing file gives nothing.
  std::ifstream in(release);
  std::string line;
  std::optional<std::string> value;
  const std::string start = key + "=\"";
  while (std::getline(in, line)) {
    if (line.size() > start.size() && line.starts_with(start) && line.back() == '"')
      value = line.substr(start.size(), line.size() - start.size() - 1);
  }
  return value;
}

// Returns the canonical path of the first of two fixed folders that holds both bin/javac and
// release. A failed check counts as absent.
std::optional<fs::path> installed_jdk() {
  for (const char* candidate : {"/usr/lib/jvm/java-17-openjdk-amd64", "/usr/lib/jvm/default-java"}) {
    fs::path p(candidate);
    std::error_code ec;
    if (fs::exists(p / "bin" / "javac", ec) && fs::exists(p / "release", ec)) return fs::canonical(p, ec);
  }
  return std::nullopt;
}

// A `release` that is no regular file (a FIFO, a link to an endless device)
// is passed over at once, as an unreadable one, and the launcher is asked.
TEST(InspectNative, ReleaseThatIsNoRegularFileIsPassedOver) {
  // Both JDKs get working launchers and differ only in release: one is a FIFO, the other a link to
  // /dev/zero. Reading either would block or never end, so passing shows that such files are
  // skipped and the launcher is used.
  TempDir tmp;
  const fs::path fifo_jdk = tmp.path() / "fifo-jdk", zero_jdk = tmp.path() / "zero-jdk";
  for (const fs::path& root : {fifo_jdk, zero_jdk}) {
    install_launcher(root / "bin" / "java.exe", "openjdk version \"21.0.3\"\n");
    install_launcher(root / "bin" / "javac.exe", "");
  }
  ASSERT_EQ(::mkfifo((fifo_jdk / "release").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero_jdk / "release");
  for (const fs::path& root : {fifo_jdk, zero_jdk}) {
    EXPECT_EQ(probe_metadata(root.string()), (ProbeResult{"21.0.3", "OpenJDK"})) << root;
  }
}

// Links a real JDK's launchers, under the .exe names, and its release into a new folder. Its probe
// results are compared with values read directly from release.
TEST(InspectNative, RealJdkGivesItsRealVersionAndVendor) {
  auto jdk = installed_jdk();
  if (!jdk) GTEST_SKIP() << "no JDK installed (apt-get install openjdk-17-jdk-headless)";
  const auto version = release_value(*jdk / "release", "JAVA_VERSION");
  const auto vendor = release_value(*jdk / "release", "IMPLEMENTOR");
  ASSERT_TRUE(version && vendor) << "unexpected release file in " << *jdk;

  TempDir tmp;
  const fs::path root = tmp.path() / "jdk";
  fs::create_directories(root / "bin");
  fs::create_symlink(*jdk / "bin" / "java", root / "bin" / "java.exe");
  fs::create_symlink(*jdk / "bin" / "javac", root / "bin" / "javac.exe");
  fs::create_symlink(*jdk / "release", root / "release");

  EXPECT_TRUE(check_jdk_root(root.string()));
  EXPECT_EQ(probe_metadata(root.string()), (ProbeResult{*version, *vendor}));

  auto java_text = query_version_text((root / "bin" / "java.exe").string());
  ASSERT_TRUE(java_text);
  EXPECT_NE(java_text->find("version \"" + *version + "\""), std::string::npos) << *java_text;
  auto javac_text = query_version_text((root / "bin" / "javac.exe").string());
  ASSERT_TRUE(javac_text);
  EXPECT_EQ(*javac_text, "javac " + *version);

  // Without `release`, the real launcher's own line decides.
  fs::remove(root / "release");
  auto probed = probe_metadata(root.string());
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->version, *version);
  // With release removed, the version must still match release. The test takes a line not starting
  // with openjdk to start with java, whose vendor is Oracle.
  EXPECT_EQ(probed->vendor, text::starts_with(*java_text, "openjdk") ? "OpenJDK" : "Oracle");
}
#endif

}  // namespace
}  // namespace tarnix
