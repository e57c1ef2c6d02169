// Discovery of installed JDKs, against the in-memory platform.
#include "core/java/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/java/config_store.h"
#include "core/java/config_writer.h"
#include "core/platform/platform.h"
#include "tests/support/config_file.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using platform::ProcessOutput;
using platform::RegRoot;
using testing::FakePlatform;

// Builds release-file text with quoted JAVA_VERSION and IMPLEMENTOR, so a JDK's version and vendor
// can come from the file rather than from running its launcher.
std::string release(const std::string& version, const std::string& vendor = "Vendor") {
  return "JAVA_VERSION=\"" + version + "\"\nIMPLEMENTOR=\"" + vendor + "\"\n";
}

// Reduces the results to their paths, so one assertion checks membership, deduplication and order
// together.
std::vector<std::string> paths(const std::vector<DiscoveredJdk>& found) {
  std::vector<std::string> out;
  for (const auto& j : found) out.push_back(j.path);
  return out;
}

// Each test runs against FakePlatform, which ScopedPlatform installs for the test's lifetime; fake
// is declared first, so it is destroyed after the scope that refers to it.
class DiscoveryTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  platform::ScopedPlatform scoped{fake};

  void SetUp() override {
    // Every launcher run is recorded, and each one answers with exit code 0 and a banner naming
    // version 1.8.0_401. Tests use this to see which JDKs needed their launcher and what version
    // that gave.
    fake.runner = [this](const std::string& program, const std::vector<std::string>&) -> std::optional<ProcessOutput> {
      started.push_back(program);
      return ProcessOutput{0, "", "java version \"1.8.0_401\"\n"};
    };
  }

  // Creates key and, under it, a subkey named by version whose JavaHome value holds home as text.
  void registry_home(const std::string& key, const std::string& version, const std::string& home) {
    fake.add_reg_key(RegRoot::LocalMachine, key);
    fake.set_reg_text(RegRoot::LocalMachine, key + "\\" + version, "JavaHome", home);
  }

  // Writes a configuration at the fake's config location whose aliases alias1, alias2 and so on
  // hold the given paths, so discovery can mark matching JDKs as already configured.
  void configure(const std::vector<std::string>& paths) {
    Config config;
    int n = 0;
    for (const auto& p : paths)
      config.versions["alias" + std::to_string(++n)] = JdkEntry{p, std::nullopt, std::nullopt};
    auto file = config_path();
    ASSERT_TRUE(file);
    fake.add_file(*file, *serialize_config(config));
  }

  std::vector<std::string> started;
};

TEST_F(DiscoveryTest, ReadsJavaHomeOfEverySubkeyOfTheFourKeysInOrder) {
  registry_home("SOFTWARE\\WOW6432Node\\JavaSoft\\Java Development Kit", "1.8", "C:\\w4");
  registry_home("SOFTWARE\\WOW6432Node\\JavaSoft\\JDK", "11", "C:\\w3");
  registry_home("SOFTWARE\\JavaSoft\\Java Development Kit", "1.8", "C:\\k2");
  registry_home("SOFTWARE\\JavaSoft\\JDK", "17", "C:\\k1");
  // Passed over: an empty value, a subkey without JavaHome, a value that is no text.
  registry_home("SOFTWARE\\JavaSoft\\JDK", "18", "");
  fake.add_reg_key(RegRoot::LocalMachine, "SOFTWARE\\JavaSoft\\JDK\\19");
  fake.set_reg(RegRoot::LocalMachine, "SOFTWARE\\JavaSoft\\JDK\\20", "JavaHome", platform::kRegDword,
               std::string("\x01\x00\x00\x00", 4));
  // Read as stored, without expanding references.
  fake.set_reg_text(RegRoot::LocalMachine, "SOFTWARE\\JavaSoft\\JDK\\21", "JavaHome", "%ProgramFiles%\\jdk",
                    platform::kRegExpandSz);
  // Other keys are not read.
  registry_home("SOFTWARE\\JavaSoft\\JRE", "8", "C:\\jre");
  // Only LocalMachine is read, so this CurrentUser value never appears.
  fake.set_reg_text(RegRoot::CurrentUser, "SOFTWARE\\JavaSoft\\JDK\\17", "JavaHome", "C:\\user");

  // Key order is JavaSoft\JDK, then Java Development Kit, then the same pair under WOW6432Node,
  // whatever order they were added in. Under JDK, subkeys 17 and 21 give values, while 18, 19 and
  // 20 give none.
  EXPECT_EQ(read_javasoft_homes(),
            (std::vector<std::string>{"C:\\k1", "%ProgramFiles%\\jdk", "C:\\k2", "C:\\w3", "C:\\w4"}));
}

TEST_F(DiscoveryTest, FindsEachJdkOnceFromAllSources) {
  // Registry, in a letter case of its own and with a trailing separator.
  fake.add_jdk("C:\\Program Files\\Java\\jdk-17.0.1", release("17.0.1", "Oracle Corporation"));
  // The registry names the same folder as the vendor listing; the merged result keeps the
  // registry's letter case and drops its trailing backslash (see found[0]).
  registry_home("SOFTWARE\\JavaSoft\\JDK", "17.0.1", "C:\\PROGRAM FILES\\java\\JDK-17.0.1\\");
  // A registry value that names no JDK.
  registry_home("SOFTWARE\\JavaSoft\\JDK", "16", "C:\\gone");
  // JAVA_HOME naming a folder that the registry names too.
  fake.add_jdk("D:\\jdk", release("21"));
  registry_home("SOFTWARE\\WOW6432Node\\JavaSoft\\JDK", "21", "D:\\jdk");
  // Despite its different case and trailing separator, this merges with the registry's D:\jdk, and
  // the registry spelling is kept.
  fake.env["JAVA_HOME"] = "D:\\JDK\\";
  // Vendor folders: one level down only; a vendor folder that is a JDK itself.
  fake.add_jdk("C:\\Program Files\\Zulu\\zulu-11", release("11.0.22", "Azul Systems, Inc."));
  fake.add_jdk("C:\\Program Files\\Zulu\\versions\\zulu-17", release("17"));
  fake.add_jdk("C:\\Program Files\\Java\\jre-8", release("1.8.0"), /*jre=*/true);
  fake.add_file("C:\\Program Files\\Java\\notes.txt", "not a folder");
  fake.add_jdk("C:\\Program Files\\SapMachine", release("22", "SAP SE"));
  // With no release text, the version has to come from running bin\java.exe, which gives 1.8.0_401
  // through the runner set in SetUp.
  fake.add_jdk("C:\\Program Files (x86)\\Java\\jdk1.8.0_401");  // no release: the launcher answers
  // Not a vendor folder of the list.
  fake.add_jdk("C:\\Program Files\\Other\\jdk-9", release("9"));

  auto found = discover_jdks();
  // Left out are the missing C:\gone, the JRE, the zulu-17 two levels down, notes.txt and the
  // Other folder. Order is by bytes, so "C:\PROGRAM" comes before "C:\Program" ('R' is below 'r'),
  // and "Files (x86)" comes before "Files\Sap" (space is below backslash).
  ASSERT_EQ(paths(found), (std::vector<std::string>{
                              "C:\\PROGRAM FILES\\java\\JDK-17.0.1",
                              "C:\\Program Files (x86)\\Java\\jdk1.8.0_401",
                              "C:\\Program Files\\SapMachine",
                              "C:\\Program Files\\Zulu\\zulu-11",
                              "D:\\jdk",
                          }));
  // A version of 17.0.1 gives the suggested alias java17, and nothing is configured yet.
  EXPECT_EQ(found[0],
            (DiscoveredJdk{"C:\\PROGRAM FILES\\java\\JDK-17.0.1", "17.0.1", "Oracle Corporation", "java17", false}));
  EXPECT_EQ(found[1].detected_version, "1.8.0_401");
  EXPECT_EQ(found[1].vendor, "Oracle");
  EXPECT_EQ(found[3].suggested_alias, "java11");
  EXPECT_EQ(found[3].vendor, "Azul Systems, Inc.");
  // Only the JDK without a version in its release file started a program.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(FakePlatform::norm(started[0]),
            FakePlatform::norm("C:\\Program Files (x86)\\Java\\jdk1.8.0_401\\bin\\java.exe"));
}

TEST_F(DiscoveryTest, ManyFoldersGiveWhatOneByOneWould) {
  // Enough folders that several threads check them: JDKs with a release
  // file, JDKs whose launcher must answer, JREs, and folders that are no JDK.
  struct Expected {
    std::string path;
    std::string version;
  };
  std::vector<Expected> jdks;
  std::vector<std::string> launched;
  // i % 4 chooses the kind: a JDK with a release file, a JDK with only a launcher, a JRE, or a
  // bare folder. Odd i go under Java, so every launcher-only JDK (i % 4 == 1) lies in the Java
  // folder.
  for (int i = 0; i < 600; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "jdk-%04d", i);
    const std::string path = std::string("C:\\Program Files\\") + (i % 2 ? "Java\\" : "Zulu\\") + name;
    switch (i % 4) {
      case 0:
        fake.add_jdk(path, release("17.0." + std::to_string(i)));
        jdks.push_back({path, "17.0." + std::to_string(i)});
        break;
      case 1:
        fake.add_jdk(path);
        jdks.push_back({path, "1.8.0_401"});
        launched.push_back(path + "\\bin\\java.exe");
        break;
      case 2: fake.add_jdk(path, release("11"), /*jre=*/true); break;
      default: fake.add_dir(path); break;
    }
  }
  // Every JDK here is new, and discovery orders new ones by path bytes, so the expectation is
  // sorted the same way.
  std::sort(jdks.begin(), jdks.end(), [](const Expected& a, const Expected& b) { return a.path < b.path; });

  auto found = discover_jdks();
  ASSERT_EQ(found.size(), jdks.size());
  for (std::size_t i = 0; i < jdks.size(); ++i) {
    EXPECT_EQ(found[i].path, jdks[i].path);
    EXPECT_EQ(found[i].detected_version, jdks[i].version) << jdks[i].path;
  }
  // The launchers ran one at a time, in the order the folders were listed
  // (all of them are in the Java folder, which lists by name).
  std::vector<std::string> started_keys, launched_keys;
  // Both lists are compared in the fake's normalized form rather than as written.
  for (const auto& s : started) started_keys.push_back(FakePlatform::norm(s));
  for (const auto& s : launched) launched_keys.push_back(FakePlatform::norm(s));
  EXPECT_EQ(started_keys, launched_keys);
}

TEST_F(DiscoveryTest, FirstSourceGivesTheListedPathWhateverTheCaseOfLaterOnes) {
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", release("21"));
  fake.env["JAVA_HOME"] = "c:\\program files\\java\\jdk-21";
  auto found = discover_jdks();
  // JAVA_HOME comes before the vendor listing, so its lower-case spelling is the one reported for
  // the single merged result.
  EXPECT_EQ(paths(found), std::vector<std::string>{"c:\\program files\\java\\jdk-21"});
}

TEST_F(DiscoveryTest, AlreadyConfiguredIgnoresCaseButNotTrailingSeparators) {
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", release("21"));
  fake.add_jdk("C:\\Program Files\\Zulu\\zulu-17", release("17"));
  fake.add_jdk("C:\\Program Files\\Microsoft\\jdk-11", release("11"));
  configure({"c:\\PROGRAM FILES\\java\\JDK-21", "C:\\Program Files\\Zulu\\zulu-17\\"});
  auto found = discover_jdks();
  ASSERT_EQ(paths(found),
            (std::vector<std::string>{"C:\\Program Files\\Microsoft\\jdk-11", "C:\\Program Files\\Zulu\\zulu-17",
                                      "C:\\Program Files\\Java\\jdk-21"}));
  EXPECT_FALSE(found[0].already_configured);
  // Case is ignored, so jdk-21 matches its differently cased entry; the stored trailing backslash
  // keeps zulu-17 from matching. The two unconfigured ones come first, in byte order.
  EXPECT_FALSE(found[1].already_configured) << "stored with a trailing separator";
  EXPECT_TRUE(found[2].already_configured);
}

// A folder is configured when the form an add stores it in (its full path)
// is: found through "." and ".." or under a relative JAVA_HOME, it matches
// the entry that adding it made.
TEST_F(DiscoveryTest, AlreadyConfiguredComparesTheFormAnAddStores) {
  fake.add_jdk("C:\\jdks\\jdk21", release("21"));
  fake.add_jdk("C:\\Other\\jdk-17", release("17"));
  fake.cwd = "C:\\jdks\\jdk21";
  registry_home("SOFTWARE\\JavaSoft\\JDK", "17", "C:\\Other\\x\\..\\.\\jdk-17\\");
  configure({"C:\\jdks\\jdk21", "C:\\Other\\jdk-17"});
  // Each JAVA_HOME resolves to C:\jdks\jdk21 against the working folder, and the registry's x\..\.
  // path resolves to C:\Other\jdk-17, so both match their configured full paths.
  for (const char* home : {".", "..\\jdk21", "C:\\jdks\\.\\jdk21"}) {
    SCOPED_TRACE(home);
    fake.env["JAVA_HOME"] = home;
    auto found = discover_jdks();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].already_configured) << found[0].path;
    EXPECT_TRUE(found[1].already_configured) << found[1].path;
  }
}

TEST_F(DiscoveryTest, SeparatorKindNamesNoOtherFolder) {
  fake.add_jdk("C:\\Program Files\\Zulu\\jdk-21", release("21"));
  fake.add_jdk("C:\\Program Files\\Java\\jdk-17", release("17"));
  registry_home("SOFTWARE\\JavaSoft\\JDK", "17", "C:/Program Files/Java/jdk-17");
  configure({"c:/program files/zulu/JDK-21"});
  auto found = discover_jdks();
  // The registry's forward-slash jdk-17 and the listed backslash one merge into one result that
  // keeps the registry spelling. The forward-slash, other-case entry still marks Zulu\jdk-21 as
  // configured.
  ASSERT_EQ(paths(found),
            (std::vector<std::string>{"C:/Program Files/Java/jdk-17", "C:\\Program Files\\Zulu\\jdk-21"}));
  EXPECT_FALSE(found[0].already_configured);
  EXPECT_TRUE(found[1].already_configured);
}

TEST_F(DiscoveryTest, ListingEntriesOfUnknownTypeCountByWhatTheyLeadTo) {
  fake.listing_types = false;  // as for links: only a metadata query tells
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", release("21"));
  // With no types in the listing, jdk-17 has to be queried; it turns out to be a file and is
  // dropped.
  fake.add_file("C:\\Program Files\\Java\\jdk-17", "a file, not a folder");
  EXPECT_EQ(paths(discover_jdks()), std::vector<std::string>{"C:\\Program Files\\Java\\jdk-21"});
}

TEST_F(DiscoveryTest, SortsNewJdksFirstThenByPathBytes) {
  fake.add_jdk("C:\\Program Files\\Zulu\\zulu-17", release("17"));
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", release("21"));
  fake.add_jdk("D:\\jdk", release("21"));
  fake.env["JAVA_HOME"] = "D:\\jdk";
  fake.add_jdk("c:\\jdk", release("8"));
  registry_home("SOFTWARE\\JavaSoft\\JDK", "8", "c:\\jdk");
  fake.add_jdk("B:\\configured", release("11"));
  registry_home("SOFTWARE\\JavaSoft\\JDK", "11", "B:\\configured");
  fake.add_jdk("A:\\configured", release("11"));
  registry_home("SOFTWARE\\JavaSoft\\JDK", "12", "A:\\configured");

  const std::vector<std::string> new_ones = {"C:\\Program Files\\Java\\jdk-21", "C:\\Program Files\\Zulu\\zulu-17",
                                             "D:\\jdk", "c:\\jdk"};
  {
    auto found = discover_jdks();
    std::vector<std::string> expected = {"A:\\configured", "B:\\configured"};
    expected.insert(expected.end(), new_ones.begin(), new_ones.end());
    // With none configured, plain byte order puts A: and B: first, and "D:" before "c:" because
    // uppercase sorts lower.
    EXPECT_EQ(paths(found), expected) << "none configured: by path only";
  }
  // Configured in lower case and in reverse order. Matching ignores case, and the configured pair
  // then follows the new ones in byte order.
  configure({"b:\\configured", "a:\\configured"});
  {
    auto found = discover_jdks();
    std::vector<std::string> expected = new_ones;
    expected.push_back("A:\\configured");
    expected.push_back("B:\\configured");
    EXPECT_EQ(paths(found), expected) << "mixed: new ones first";
  }
}

TEST_F(DiscoveryTest, NothingInstalledGivesTheEmptyList) {
  EXPECT_TRUE(discover_jdks().empty());
  fake.env["JAVA_HOME"] = "";
  fake.add_dir("C:\\Program Files\\Java");
  // An empty JAVA_HOME and an empty vendor folder also yield no JDK.
  EXPECT_TRUE(discover_jdks().empty());
}

TEST_F(DiscoveryTest, UnreadableConfigurationCountsAsEmpty) {
  fake.add_jdk("C:\\Program Files\\Java\\jdk-21", release("21"));
  auto file = config_path();
  ASSERT_TRUE(file);
  // Text that does not parse counts as no configured paths rather than as an error, so the JDK is
  // still listed as new.
  fake.add_file(*file, "{ not json");
  auto found = discover_jdks();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].already_configured);

  fake.app_data.reset();  // the configuration folder cannot be found at all
  found = discover_jdks();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].already_configured);
}

TEST(CollectConfiguredPaths, LowerCasesWithoutTrimming) {
  std::unordered_map<std::string, JdkEntry> versions = {
      {"a", {"C:\\Program Files\\Java\\JDK-21\\", std::nullopt, std::nullopt}},
      {"b", {"D:\\\xC3\x84rger", std::nullopt, std::nullopt}},
      {"c", {"E:/Zulu/zulu-17", std::nullopt, std::nullopt}},
  };
  // Each path is lowered and forward slashes become backslashes, but the trailing separator on a
  // stays. That is why a configured path with a trailing separator did not match earlier.
  EXPECT_EQ(
      collect_configured_paths(versions),
      (std::unordered_set<std::string>{"c:\\program files\\java\\jdk-21\\", "d:\\\xC3\xA4rger", "e:\\zulu\\zulu-17"}));
}

#ifndef _WIN32
// The stand-in's vendor folders lie below the working folder (C:/Program
// Files/...). What it finds there is named by its full path, as an add
// stores a folder, so that it names the same folder from any other; a
// configured path matches it written with either separator.
TEST(DiscoveryStandIn, FoundFoldersAreNamedByTheirFullPaths) {
  namespace fs = std::filesystem;
  // The random suffix keeps repeated runs from sharing one folder.
  const fs::path dir = fs::temp_directory_path() / ("tarnix-discovery-" + std::to_string(std::random_device()()));
  auto write = [](const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  };
  for (const char* jdk : {"C:/Program Files/Zulu/jdk-21", "C:/Program Files/Java/jdk-17"}) {
    write(dir / jdk / "bin/java.exe", "");
    write(dir / jdk / "bin/javac.exe", "");
    write(dir / jdk / "release", "JAVA_VERSION=\"21\"\n");
  }
  // The link is a second name for jdk-17; it is listed under its own path and is not counted as
  // configured.
  fs::create_directory_symlink(dir / "C:/Program Files/Java/jdk-17", dir / "C:/Program Files/Java/link");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ::setenv("TARNIX_REGISTRY_FILE", (dir / "registry.json").c_str(), 1);
  ::unsetenv("JAVA_HOME");
  const std::string full = dir.string();
  Config config;
  // The Zulu entry mixes separators after the temp prefix, yet it still matches the found folder,
  // because separators are folded before comparing.
  config.versions["zulu"] = JdkEntry{full + "/C:\\Program Files\\Zulu\\jdk-21", std::nullopt, std::nullopt};
  config.versions["java"] = JdkEntry{full + "/C:/Program Files/Java/jdk-17", std::nullopt, std::nullopt};
  testing::write_config(config);

  const fs::path start = fs::current_path();
  fs::current_path(dir);
  // The vendor folders lie under dir, so discovery runs with dir as the working folder. The
  // previous working folder is restored before any assertion can return early.
  auto found = discover_jdks();
  fs::current_path(start);
  fs::remove_all(dir);

  // Results come back as full paths with forward slashes. The link is first as the only new one,
  // followed by the two configured ones in byte order.
  ASSERT_EQ(paths(found),
            (std::vector<std::string>{full + "/C:/Program Files/Java/link", full + "/C:/Program Files/Java/jdk-17",
                                      full + "/C:/Program Files/Zulu/jdk-21"}));
  EXPECT_FALSE(found[0].already_configured);
  EXPECT_TRUE(found[1].already_configured);
  EXPECT_TRUE(found[2].already_configured);
}
#endif

}  // namespace
}  // namespace tarnix
