// Managing configured JDKs: list, current alias, add, remove, refresh,
// verify and the import proposal, against the in-memory platform.
#include "core/java/manage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/java/config_store.h"
#include "tests/support/config_file.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using platform::RegRoot;
using testing::FakePlatform;

// Release file text for a fake JDK; a folder holding it is stored with version 17.0.2 and vendor
// Eclipse Adoptium.
const char* const kRelease17 = "JAVA_VERSION=\"17.0.2\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\n";

// Each test gets a fresh FakePlatform with the current user's Environment registry key present.
// fake_ must stay declared before scoped_, because members are built in declaration order and
// scoped_ is constructed from fake_.
class ManageTest : public ::testing::Test {
 protected:
  ManageTest() : scoped_(fake_) { fake_.add_reg_key(RegRoot::CurrentUser, "Environment"); }

  // Writes a configuration through the test support writer without the checks add_alias makes, so
  // tests can set up missing folders or a current alias that has no entry.
  void configure(const std::vector<std::pair<std::string, JdkEntry>>& entries,
                 std::optional<std::string> current = std::nullopt) {
    Config config;
    config.current = std::move(current);
    for (const auto& [alias, entry] : entries) config.versions[alias] = entry;
    testing::write_config(config);
  }
  // Reads the stored configuration afresh on each call. A load failure is recorded as a test
  // failure, and an empty Config keeps the later checks running.
  Config loaded() {
    auto c = load_config();
    EXPECT_TRUE(c.has_value());
    return c ? *c : Config{};
  }
  // An entry holding only a path, with no detected version or vendor.
  static JdkEntry entry(std::string path) { return JdkEntry{std::move(path), std::nullopt, std::nullopt}; }

  FakePlatform fake_;
  platform::ScopedPlatform scoped_;
};

// ---------------------------------------------------------------- list, current

TEST_F(ManageTest, EmptyConfiguration) {
  // Nothing has been written, and that reads as an empty list and an unset current alias rather
  // than as an error.
  auto rows = list_configured();
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
  auto current = read_current_alias();
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(*current, std::nullopt);
}

// Rows are ordered by byte value. "Java17" comes first because 'J' is below 'j', and "java11"
// precedes "java8" because '1' is below '8'. The fifth field marks the current alias. The last is
// false for the folder the fake never created, and stored version and vendor are reported as
// written.
TEST_F(ManageTest, ListSortsByBytesAndReportsState) {
  fake_.add_jdk("C:\\jdk8");
  fake_.add_jdk("C:\\jdk11");
  configure({{"java8", entry("C:\\jdk8")},
             {"java11", entry("C:\\jdk11")},
             {"Java17", JdkEntry{"C:\\deleted\\jdk17", "17.0.2", "Eclipse Adoptium"}}},
            "java11");
  auto rows = list_configured();
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0], (ConfiguredJdk{"Java17", "C:\\deleted\\jdk17", "17.0.2", "Eclipse Adoptium", false, false}));
  EXPECT_EQ((*rows)[1], (ConfiguredJdk{"java11", "C:\\jdk11", std::nullopt, std::nullopt, true, true}));
  EXPECT_EQ((*rows)[2], (ConfiguredJdk{"java8", "C:\\jdk8", std::nullopt, std::nullopt, false, true}));
}

// The current alias differs from the entry only in case. Because aliases are compared exactly, no
// row is current, yet read_current_alias still returns the stored text.
TEST_F(ManageTest, CurrentAliasMissingFromVersions) {
  fake_.add_jdk("C:\\jdk8");
  configure({{"java8", entry("C:\\jdk8")}}, "Java8");
  auto rows = list_configured();
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_FALSE((*rows)[0].is_current);
  EXPECT_EQ(read_current_alias().value(), "Java8");
}

TEST_F(ManageTest, LoadErrorsArePassedOn) {
  // With app_data cleared, each entry point reports a Config error instead of acting on an empty
  // configuration.
  fake_.app_data.reset();
  EXPECT_EQ(list_configured().error().kind(), CoreError::Kind::Config);
  EXPECT_EQ(read_current_alias().error().kind(), CoreError::Kind::Config);
  EXPECT_EQ(verify_alias("x").error().kind(), CoreError::Kind::Config);
  EXPECT_EQ(refresh_alias("x").error().kind(), CoreError::Kind::Config);
}

// ---------------------------------------------------------------- add

TEST_F(ManageTest, AddTrimsSeparatorsAndInspects) {
  fake_.add_jdk("C:\\jdk17", kRelease17);
  // Trailing backslashes and slashes are stripped before the folder is stored, and the release
  // file supplies version and vendor.
  ASSERT_TRUE(add_alias("java17", "C:\\jdk17\\/\\\\").has_value());
  EXPECT_EQ(loaded().versions.at("java17"), (JdkEntry{"C:\\jdk17", "17.0.2", "Eclipse Adoptium"}));
  // The same folder under a second alias is fine; aliases are kept as given.
  ASSERT_TRUE(add_alias(" Java17 ", "C:\\jdk17").has_value());
  EXPECT_EQ(loaded().versions.size(), 2u);
  EXPECT_TRUE(loaded().versions.count(" Java17 "));
}

TEST_F(ManageTest, AddFailures) {
  fake_.add_jdk("C:\\jdk17");
  fake_.add_jdk("C:\\jre8", std::nullopt, /*jre=*/true);
  configure({{"java17", entry("C:\\jdk17")}});
  struct Case {
    const char* alias;
    const char* path;
    std::string message;
  };
  // A trailing space is not stripped from a path, so "C:\jdk17 " does not exist. A trailing
  // backslash is stripped, and a folder without bin\javac.exe is refused as a JRE. After each
  // refusal the configuration still holds its one entry.
  const Case cases[] = {
      // The folder check comes before the duplicate alias.
      {"java17", "C:\\nowhere", "Invalid JDK path: Path does not exist: C:\\nowhere"},
      {"java17", "C:\\jdk17", "Alias already exists: 'java17'"},
      {"new", "C:\\jdk17 ", "Invalid JDK path: Path does not exist: C:\\jdk17 "},
      {"new", "C:\\jre8\\",
       "Invalid JDK path: bin\\javac.exe not found in: C:\\jre8 (this looks like a JRE, not a full JDK)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = add_alias(c.alias, c.path);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(error_message(r.error()), c.message);
    EXPECT_EQ(loaded().versions.size(), 1u);
  }
}

// Relative paths resolve against the fake current folder, and forward slashes become backslashes.
// So ".", "..\jdk17\" from C:\jdks\other and C:/jdks/jdk17/ all store C:\jdks\jdk17.
TEST_F(ManageTest, AddStoresTheFullPathOfARelativeFolder) {
  fake_.add_jdk("C:\\jdks\\jdk17", kRelease17);
  fake_.cwd = "C:\\jdks\\jdk17";
  ASSERT_TRUE(add_alias("rel", ".").has_value());
  fake_.cwd = "C:\\jdks\\other";
  ASSERT_TRUE(add_alias("up", "..\\jdk17\\").has_value());
  ASSERT_TRUE(add_alias("slashes", "C:/jdks/jdk17/").has_value());
  const Config config = loaded();
  for (const char* alias : {"rel", "up", "slashes"}) {
    SCOPED_TRACE(alias);
    EXPECT_EQ(config.versions.at(alias), (JdkEntry{"C:\\jdks\\jdk17", "17.0.2", "Eclipse Adoptium"}));
  }
}

// The rule for a new alias: not blank, and nothing that a terminal acts on or
// that hides or reorders the text when the alias is printed.
TEST(NewAlias, RefusesBlankAliasesAndControlAndFormatCharacters) {
  struct Case {
    std::string alias;
    std::optional<std::string> refusal;
  };
  const std::string blank = "Alias must not be empty or only white space";
  const Case cases[] = {
      {"java21", std::nullopt},
      {"my jdk", std::nullopt},
      {"--help", std::nullopt},
      {"J\xC3\xA4va-\xE6\x97\xA5\xE6\x9C\xAC", std::nullopt},  // letters of any script
      {"java\xF0\x9F\x98\x80", std::nullopt},                  // outside the BMP
      {"", blank},
      {" \t\xE3\x80\x80", blank},
      {std::string("a\0b", 3), "Alias must not contain control or invisible formatting characters (it holds U+0000)"},
      {"\x1b[31mred", "Alias must not contain control or invisible formatting characters (it holds U+001B)"},
      {"bell\x07", "Alias must not contain control or invisible formatting characters (it holds U+0007)"},
      {"line\nbreak", "Alias must not contain control or invisible formatting characters (it holds U+000A)"},
      {"tab\tbed", "Alias must not contain control or invisible formatting characters (it holds U+0009)"},
      {"del\x7f", "Alias must not contain control or invisible formatting characters (it holds U+007F)"},
      {"csi\xC2\x9B"
       "31m",
       "Alias must not contain control or invisible formatting characters (it holds U+009B)"},
      {"abc\xE2\x80\xAEgpj.exe",
       "Alias must not contain control or invisible formatting characters (it holds U+202E)"},  // right-to-left
                                                                                                // override
      {"iso\xE2\x81\xA6late", "Alias must not contain control or invisible formatting characters (it holds U+2066)"},
      {"zero\xE2\x80\x8Bwidth", "Alias must not contain control or invisible formatting characters (it holds U+200B)"},
      {"\xEF\xBB\xBF"
       "bom",
       "Alias must not contain control or invisible formatting characters (it holds U+FEFF)"},
      // Outside the first plane, made of two UTF-16 units: tags, musical
      // formatting and shorthand format controls.
      {"java17\U000E0041", "Alias must not contain control or invisible formatting characters (it holds U+E0041)"},
      {"\U000E0001java", "Alias must not contain control or invisible formatting characters (it holds U+E0001)"},
      {"a\U000E007Fb", "Alias must not contain control or invisible formatting characters (it holds U+E007F)"},
      {"a\U0001D173b", "Alias must not contain control or invisible formatting characters (it holds U+1D173)"},
      {"a\U0001D17Ab", "Alias must not contain control or invisible formatting characters (it holds U+1D17A)"},
      {"a\U0001BCA3b", "Alias must not contain control or invisible formatting characters (it holds U+1BCA3)"},
      {"a\U0001D17Bb", std::nullopt},  // a visible musical symbol beside them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    auto checked = check_new_alias(c.alias);
    // An accepted alias compares as nullopt and a refused one as its message. The message gives
    // the character as U+ with at least four hex digits. Any mix of white space counts as blank,
    // while leading dashes and inner spaces pass.
    EXPECT_EQ(checked ? std::nullopt : std::optional(error_message(checked.error())), c.refusal);
  }
}

TEST_F(ManageTest, AddRefusesBlankAliasesAndFoldersThatPathCannotHold) {
  fake_.add_jdk("C:\\jdk17");
  // These folders exist on the fake platform, so only the Path character rules refuse them. The
  // ';' case's trailing backslash is dropped from the message.
  fake_.add_jdk("C:\\odd;name\\jdk");
  fake_.add_jdk("C:\\jdks\\p%PATH%x");
  const std::string nul = std::string("C:\\jdks\\jdk17") + '\0' + "\\..\\..\\notajdk";
  // The fake registers a folder whose name holds a NUL byte, so it passes the existence check and
  // only the character rule refuses it; the message writes the byte as \x00.
  fake_.add_jdk(nul);
  configure({{"java17", entry("C:\\jdk17")}});
  // The file's exact text is kept so that each refusal can be shown to leave it unchanged.
  const std::string before = *fake_.file_content(*config_path());
  struct Case {
    const char* alias;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"", "C:\\jdk17", "Alias must not be empty or only white space"},
      {" \t\xE3\x80\x80", "C:\\jdk17", "Alias must not be empty or only white space"},
      // Refused before the folder is looked at.
      {"", "C:\\nowhere", "Alias must not be empty or only white space"},
      {"\x1b]0;x\x07", "C:\\jdk17",
       "Alias must not contain control or invisible formatting characters (it holds U+001B)"},
      {"odd", "C:\\odd;name\\jdk\\",
       "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\odd;name\\jdk"},
      {"pct", "C:\\jdks\\p%PATH%x",
       "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: "
       "C:\\jdks\\p%PATH%x"},
      {"nul", nul,
       "Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: "
       "C:\\jdks\\jdk17\\x00\\..\\..\\notajdk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Emptying the log per case lets the check below show that this one refusal made no platform
    // call at all.
    fake_.log.clear();
    auto r = add_alias(c.alias, c.path);
    ASSERT_FALSE(r.has_value());
    // An alias holding several refused characters names the first, as U+001B ahead of the closing
    // U+0007 shows.
    EXPECT_EQ(error_message(r.error()), c.message);
    EXPECT_EQ(*fake_.file_content(*config_path()), before);
    EXPECT_TRUE(fake_.log.empty()) << fake_.log.front();
  }
}

// ---------------------------------------------------------------- discovered JDKs

TEST_F(ManageTest, DiscoveredJdksGetUniqueAliasesAndFullPaths) {
  fake_.add_jdk("C:\\Java\\jdk-21", "JAVA_VERSION=\"21.0.1\"\n");
  fake_.add_jdk("C:\\Zulu\\zulu-21", "JAVA_VERSION=\"21.0.2\"\n");
  fake_.add_jdk("C:\\odd;name");
  fake_.add_jdk("C:\\Java\\p%PATH%x");
  configure({{"java21", entry("C:\\old")}, {"java21-3", entry("C:\\old")}});

  // for_configuration loads the configured aliases. add resolves a relative path against the
  // current folder and keeps the suggestion if free. Otherwise it tries -2, -3 and so on, skipping
  // suffixes taken in the configuration or by this adder.
  auto adder = DiscoveredAdder::for_configuration();
  ASSERT_TRUE(adder.has_value());
  fake_.cwd = "C:\\Java";
  // "java21" is configured and "java21-2" is free; the stored path loses its trailing backslash.
  EXPECT_EQ(adder->add("jdk-21\\", "java21").value(), "java21-2");
  // Taken by the configuration and by this adder: the next free number.
  EXPECT_EQ(adder->add("C:\\Zulu\\zulu-21", "java21").value(), "java21-4");
  // A failed add takes no alias.
  EXPECT_EQ(error_message(adder->add("C:\\odd;name", "java").error()),
            "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\odd;name");
  EXPECT_EQ(error_message(adder->add("p%PATH%x", "java").error()),
            "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: "
            "C:\\Java\\p%PATH%x");
  EXPECT_EQ(error_message(adder->add(std::string("C:\\Zulu\\zulu-21") + '\0', "java").error()),
            "Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: "
            "C:\\Zulu\\zulu-21\\x00");
  EXPECT_EQ(error_message(adder->add("C:\\Zulu\\zulu-21", "").error()), "Alias must not be empty or only white space");
  // A suggestion made from a version that a release file gave.
  EXPECT_EQ(error_message(adder->add("C:\\Zulu\\zulu-21", "java\x1b[2J").error()),
            "Alias must not contain control or invisible formatting characters (it holds U+001B)");
  // An unused suggestion is stored unchanged.
  EXPECT_EQ(adder->add("C:\\Zulu\\zulu-21", "java").value(), "java");

  const Config config = loaded();
  // Two configured aliases plus three successful adds. A release file without IMPLEMENTOR leaves
  // the vendor as "Unknown" for a discovered JDK.
  EXPECT_EQ(config.versions.size(), 5u);
  EXPECT_EQ(config.versions.at("java21-2"), (JdkEntry{"C:\\Java\\jdk-21", "21.0.1", "Unknown"}));
  EXPECT_EQ(config.versions.at("java21-4").detected_version, "21.0.2");

  // An alias that appeared since the configuration was loaded is refused by the store.
  configure({{"java17", entry("C:\\old")}});
  // A default-constructed adder knows no aliases, so it keeps java17 as suggested and the store's
  // duplicate check refuses it. No numbered alias is tried, but an explicit java17-2 is then
  // accepted.
  DiscoveredAdder stale;
  EXPECT_EQ(error_message(stale.add("C:\\Java\\jdk-21", "java17").error()), "Alias already exists: 'java17'");
  EXPECT_EQ(stale.add("C:\\Java\\jdk-21", "java17-2").value(), "java17-2");

  fake_.app_data.reset();
  EXPECT_EQ(DiscoveredAdder::for_configuration().error().kind(), CoreError::Kind::Config);
}

// ---------------------------------------------------------------- remove, refresh

TEST_F(ManageTest, RemoveClearsCurrentOnlyForItsOwnAlias) {
  configure({{"a", entry("C:\\a")}, {"b", entry("C:\\b")}}, "a");
  // Removing a non-current alias leaves current alone; removing the current one clears it, and
  // removing it again fails with its name.
  ASSERT_TRUE(remove_alias("b").has_value());
  EXPECT_EQ(loaded().current, "a");
  ASSERT_TRUE(remove_alias("a").has_value());
  EXPECT_EQ(loaded().current, std::nullopt);
  EXPECT_TRUE(loaded().versions.empty());
  auto r = remove_alias("a");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(error_message(r.error()), "Alias not found: 'a'");
}

TEST_F(ManageTest, RefreshReinspectsTheStoredFolder) {
  fake_.add_jdk("C:\\jdk17", kRelease17);
  configure({{"java17", JdkEntry{"C:\\jdk17", "old", "old vendor"}}, {"gone", JdkEntry{"C:\\gone", "11", "Oracle"}}});
  // The stored path is kept, while version and vendor are replaced by a fresh inspection.
  ASSERT_TRUE(refresh_alias("java17").has_value());
  EXPECT_EQ(loaded().versions.at("java17"), (JdkEntry{"C:\\jdk17", "17.0.2", "Eclipse Adoptium"}));
  // A folder that is gone is saved again with what inspection finds: nothing.
  ASSERT_TRUE(refresh_alias("gone").has_value());
  EXPECT_EQ(loaded().versions.at("gone"), entry("C:\\gone"));
  // Lookup is case-sensitive, so "Gone" does not find "gone".
  EXPECT_EQ(error_message(refresh_alias("Gone").error()), "Alias not found: 'Gone'");
}

// ---------------------------------------------------------------- verify

TEST_F(ManageTest, VerifyRunsBothProgramsWhateverTheFolder) {
  fake_.add_jdk("C:\\jdk17");
  fake_.add_jdk("C:\\jre8", std::nullopt, /*jre=*/true);
  fake_.program_outputs[FakePlatform::norm("C:\\jdk17\\bin\\java.exe")] = {0, "", "openjdk version \"17\"\n"};
  fake_.program_outputs[FakePlatform::norm("C:\\jdk17\\bin\\javac.exe")] = {0, "javac 17\n", ""};
  fake_.program_outputs[FakePlatform::norm("C:\\jre8\\bin\\java.exe")] = {0, "", "java version \"1.8.0\"\n"};
  configure({{"java17", entry("C:\\jdk17\\")}, {"jre8", entry("C:\\jre8")}, {"gone", entry("C:\\gone")}});

  auto jdk = verify_alias("java17");
  ASSERT_TRUE(jdk.has_value());
  // Both programs run with -version from the bin folder, with the stored trailing backslash
  // dropped. Each result loses its final newline; java's comes from the fake's third slot and
  // javac's from its second. The last field is true here, where both answered.
  EXPECT_EQ(*jdk, (VerifyResult{"java17", "openjdk version \"17\"", "javac 17", true}));
  EXPECT_EQ(fake_.runs.size(), 2u);
  EXPECT_EQ(fake_.runs[0], (std::vector<std::string>{"C:\\jdk17\\bin\\java.exe", "-version"}));
  EXPECT_EQ(fake_.runs[1], (std::vector<std::string>{"C:\\jdk17\\bin\\javac.exe", "-version"}));

  // The JRE and the missing folder are still run twice each, four more runs. An absent program
  // gives nullopt and the last field is false.
  EXPECT_EQ(verify_alias("jre8").value(), (VerifyResult{"jre8", "java version \"1.8.0\"", std::nullopt, false}));
  EXPECT_EQ(verify_alias("gone").value(), (VerifyResult{"gone", std::nullopt, std::nullopt, false}));
  EXPECT_EQ(fake_.runs.size(), 6u);
  EXPECT_EQ(error_message(verify_alias("nope").error()), "Alias not found: 'nope'");
}

// ---------------------------------------------------------------- import

TEST(ManageImport, ImportCandidate) {
  struct Case {
    std::optional<std::string> java_home;
    std::optional<ImportCandidate> expected;
  };
  // JAVA_HOME is read from the current user's Environment key and proposed only as an absolute
  // path to a full JDK. It is kept as written, trailing backslash included, and named from its
  // release version, 21.0.1 giving java21.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"C:\\jre8", std::nullopt},
      {"C:\\nowhere", std::nullopt},
      {"C:\\Program Files\\Java\\jdk-21\\", ImportCandidate{"java21", "C:\\Program Files\\Java\\jdk-21\\"}},
      // A relative value is not proposed, even where it leads to a JDK.
      {".", std::nullopt},
      {"..\\jdk-21", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.java_home.value_or("(unset)"));
    // A fresh fake per case keeps one case's registry value out of the next.
    FakePlatform fake;
    platform::ScopedPlatform scoped(fake);
    fake.add_jdk("C:\\Program Files\\Java\\jdk-21", "JAVA_VERSION=\"21.0.1\"\n");
    fake.add_jdk("C:\\jre8", std::nullopt, /*jre=*/true);
    fake.add_reg_key(RegRoot::CurrentUser, "Environment");
    fake.cwd = "C:\\Program Files\\Java\\jdk-21";
    if (c.java_home) fake.set_reg_text(RegRoot::CurrentUser, "Environment", "JAVA_HOME", *c.java_home);
    EXPECT_EQ(import_candidate(), c.expected);
  }
}

}  // namespace
}  // namespace tarnix
