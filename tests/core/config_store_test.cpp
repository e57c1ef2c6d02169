/*
 * Tests the configuration store with a FakePlatform installed through platform::ScopedPlatform. It
 * covers where config.json lives under the roaming app-data folder, and loading: a missing file is
 * an empty Config, and an unparsable one warns and counts as empty. It covers the changes
 * add_entry, upsert_entry, remove_entry, set_current_alias and change_config, each of which loads,
 * alters and saves. A save writes a temporary file beside its target and moves it into place,
 * copies an unparsable file to a free numbered .bak name, writes through a link, and leaves the
 * old file whole when a write, query, disk or kill fault occurs. The fake's reads, log and fault
 * fields let the tests count and inject these steps.
 */
#include "core/java/config_store.h"

#include "core/java/config_reader.h"
#include "core/java/config_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/config_file.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using testing::FakePlatform;

// These are the paths the store derives from the fake's default app-data folder. The tests that
// change app_data or add a link build their other paths by hand.
const char* kDir = "C:\\Users\\tester\\AppData\\Roaming\\tarnix";
const char* kFile = "C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json";

// fake is declared before scope, so it is built first and destroyed last, and it outlives the
// ScopedPlatform that refers to it. SetUp creates only the Roaming folder, so the tarnix folder
// does not exist until a save creates it.
class ConfigStoreTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  platform::ScopedPlatform scope{fake};
  void SetUp() override { fake.add_dir("C:\\Users\\tester\\AppData\\Roaming"); }
};

TEST_F(ConfigStoreTest, LocatesTheFileInTheRoamingFolder) {
  EXPECT_EQ(*config_dir(), kDir);
  EXPECT_EQ(*config_path(), kFile);
  // Without an app-data folder, both path queries and the load fail with the same config error,
  // and add_entry fails as well.
  fake.app_data.reset();
  for (auto r : {config_dir(), config_path()})
    EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot locate user config directory");
  EXPECT_EQ(error_message(load_config().error()), "Configuration error: Cannot locate user config directory");
  EXPECT_FALSE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
}

TEST_F(ConfigStoreTest, TextThatIsNotUtf8CannotBeSaved) {
  // "\xFF" is not valid UTF-8, so serialising fails before any write, and the file is never
  // created. rfind with position 0 tests that the message starts with the given prefix.
  auto r = add_entry("java\xFF", {"C:\\jdk", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()).rfind("Configuration error: Cannot serialize config: ", 0), 0u)
      << error_message(r.error());
  EXPECT_FALSE(fake.exists(kFile));
}

TEST_F(ConfigStoreTest, RoundTripsThroughTheFile) {
  Config c;
  c.current = "x";
  c.versions["x"] = {"C:\\jdk", std::string("21"), std::nullopt};
  // Empty strings in the path and the optional fields must come back as empty strings, not as
  // absent values. The saved bytes must equal serialize_config's output exactly.
  c.versions["Y"] = {"", std::nullopt, std::string("")};
  testing::write_config(c);
  EXPECT_EQ(*load_config(), c);
  EXPECT_EQ(*fake.file_content(kFile), *serialize_config(c));
}

TEST_F(ConfigStoreTest, MissingFileIsEmptyAndCreatesNothing) {
  auto c = load_config();
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, Config{});
  // A load never creates the folder; only the first successful save does.
  EXPECT_FALSE(fake.exists(kDir));
  ASSERT_TRUE(add_entry("java21", {"C:\\jdk21", std::nullopt, std::nullopt}));
  EXPECT_TRUE(fake.exists(kFile));
}

TEST_F(ConfigStoreTest, UnparsableFileWarnsAndCountsAsEmpty) {
  fake.add_file(kFile, "{}");
  auto c = load_config();
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, Config{});
  // The warning names the parse error and the backup name the next save would use, but a load
  // alone neither rewrites the file nor makes the backup.
  EXPECT_EQ(fake.stderr_text,
            "Warning: config file is corrupted (missing field `versions` at line 1 column 1), starting fresh. "
            "The next save keeps it as \"C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json.bak\".\n");
  EXPECT_EQ(*fake.file_content(kFile), "{}");
  EXPECT_FALSE(fake.exists(std::string(kFile) + ".bak"));
}

// Because ".bak" is taken, the backup goes to ".1.bak". Numbering starts at 1 after the plain name
// and never overwrites an existing backup.
TEST_F(ConfigStoreTest, EveryUnparsableFileIsKeptUnderANameOfItsOwn) {
  const std::string file = kFile;
  fake.add_file(file + ".bak", "an older backup");
  fake.add_file(file, "{ broken");
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  EXPECT_NE(fake.stderr_text.find("keeps it as \"" + file + ".1.bak\""), std::string::npos) << fake.stderr_text;
  EXPECT_EQ(fake.file_content(file + ".bak"), "an older backup");
  EXPECT_EQ(fake.file_content(file + ".1.bak"), "{ broken");
  EXPECT_EQ(load_config()->versions.size(), 1u);

  // Saving a good file makes no backup.
  ASSERT_TRUE(add_entry("b", {"C:\\b", std::nullopt, std::nullopt}));
  EXPECT_FALSE(fake.exists(file + ".2.bak"));

  // The next unparsable file takes the next free name.
  fake.add_file(file, "[\"broken again\"");
  fake.stderr_text.clear();
  // The failing remove still loads the file, warns and picks ".2.bak". It saves nothing, so the
  // backup appears only with the successful upsert that follows.
  EXPECT_EQ(error_message(remove_entry("a").error()), "Alias not found: 'a'");
  EXPECT_NE(fake.stderr_text.find("keeps it as \"" + file + ".2.bak\""), std::string::npos) << fake.stderr_text;
  EXPECT_FALSE(fake.exists(file + ".2.bak"));  // a failed change saves nothing
  ASSERT_TRUE(upsert_entry("c", {"C:\\c", std::nullopt, std::nullopt}));
  EXPECT_EQ(fake.file_content(file + ".bak"), "an older backup");
  EXPECT_EQ(fake.file_content(file + ".1.bak"), "{ broken");
  EXPECT_EQ(fake.file_content(file + ".2.bak"), "[\"broken again\"");
}

// Another program may keep a backup under the name that this program's load
// chose, before this program saves: the save takes the next free name, and
// that backup stays as it is.
TEST_F(ConfigStoreTest, ABackupMadeSinceTheLoadIsNotReplaced) {
  const std::string file = kFile;
  fake.add_file(file, "{ broken");
  // The callback runs between the load and the save, so the ".bak" created here exists only after
  // the load chose its backup name. The save must check again and move on to ".1.bak".
  auto saved = change_config([&](Config& c) -> Result<void> {
    fake.add_file(file + ".bak", "another program's backup");
    c.versions.emplace("a", JdkEntry{"C:\\a", std::nullopt, std::nullopt});
    return {};
  });
  ASSERT_TRUE(saved);
  EXPECT_EQ(fake.file_content(file + ".bak"), "another program's backup");
  EXPECT_EQ(fake.file_content(file + ".1.bak"), "{ broken");
  EXPECT_EQ(load_config()->versions.size(), 1u);
}

// Notepad on older Windows saves UTF-8 with a byte-order mark and CR LF.
TEST_F(ConfigStoreTest, FileWithAByteOrderMarkIsRead) {
  fake.add_file(kFile,
                "\xEF\xBB\xBF{\r\n  \"current\": \"java17\",\r\n  \"versions\": {\r\n"
                "    \"java17\": {\"path\": \"C:\\\\jdk17\", \"vendor\": \"Zoë\"}\r\n  }\r\n}\r\n");
  auto c = load_config();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->current, std::optional<std::string>("java17"));
  ASSERT_EQ(c->versions.size(), 1u);
  EXPECT_EQ(c->versions.at("java17").path, "C:\\jdk17");
  EXPECT_EQ(fake.stderr_text, "");

  ASSERT_TRUE(add_entry("java21", {"C:\\jdk21", std::nullopt, std::nullopt}));
  const std::string saved = *fake.file_content(kFile);
  // The byte-order mark and CR LF line ends are accepted on reading, and the mark is not written
  // back. No backup is made, because the file parsed.
  EXPECT_EQ(saved.front(), '{');  // written without the mark
  EXPECT_EQ(parse_config(saved)->versions.size(), 2u);
  EXPECT_FALSE(fake.exists(std::string(kFile) + ".bak"));
}

// The file's new content is written once; a file that did not parse is
// copied to its backup from what the load read, so it is not read again.
TEST_F(ConfigStoreTest, AChangeReadsTheFileOnceAndWritesItOnce) {
  // writes counts the log entries that start with "write ". A good file costs one write, for the
  // new content. An unparsable file costs two, the second being the backup copy made from the
  // bytes already read. reads must stay at 1 in both cases.
  struct Case {
    const char* before;
    std::size_t writes;
  } cases[] = {{R"({"current":null,"versions":{"a":{"path":"C:\\a"}}})", 1}, {"{ broken", 2}};
  for (const auto& c : cases) {
    fake.add_file(kFile, c.before);
    fake.reads.clear();
    fake.log.clear();
    ASSERT_TRUE(upsert_entry("b", {"C:\\b", std::nullopt, std::nullopt}));
    EXPECT_EQ(fake.reads.size(), 1u) << c.before;
    std::size_t writes = 0;
    for (const auto& e : fake.log) writes += e.rfind("write ", 0) == 0;
    EXPECT_EQ(writes, c.writes) << c.before;
  }
}

TEST_F(ConfigStoreTest, ReadFailuresAreConfigErrors) {
  // Bytes that are not UTF-8 are a read error rather than a parse warning. A folder standing where
  // the file should be is an access-denied read error, not a missing file.
  fake.add_file(kFile, "\xFF\xFE");
  EXPECT_EQ(error_message(load_config().error()),
            "Configuration error: Cannot read config file: stream did not contain valid UTF-8");
  fake.remove(kFile);
  fake.add_dir(kFile);
  EXPECT_EQ(error_message(load_config().error()),
            "Configuration error: Cannot read config file: Access is denied. (os error 5)");
}

// Only a file that is not there is the empty configuration. A query of the
// file that fails otherwise (a device error here) is a read error, and no
// change saves over the list the file holds.
TEST_F(ConfigStoreTest, AFailedQueryOfTheFileIsNoMissingFile) {
  const std::string before = R"({"current":"j1","versions":{"j1":{"path":"C:\\j1"},"j2":{"path":"C:\\j2"}}})";
  fake.add_file(kFile, before);
  // Every change fails with the load's message, config.json keeps its bytes, and no file is added
  // beside it. Treating this failed query as "no file" would have saved a list holding only j3
  // over j1 and j2.
  fake.failing_queries[FakePlatform::norm(kFile)] = 1117;  // ERROR_IO_DEVICE
  const std::string refused = "Configuration error: Cannot read config file: Unknown error. (os error 1117)";
  EXPECT_EQ(error_message(load_config().error()), refused);
  const JdkEntry entry{"C:\\j3", std::nullopt, std::nullopt};
  const std::function<Result<Config>()> changes[] = {
      [&] { return add_entry("j3", entry); },
      [&] { return upsert_entry("j3", entry); },
      [] { return set_current_alias("j2"); },
      [] { return remove_entry("j1"); },
  };
  for (const auto& change : changes) {
    auto r = change();
    ASSERT_FALSE(r);
    EXPECT_EQ(error_message(r.error()), refused);
  }
  EXPECT_EQ(fake.file_content(kFile), before);
  EXPECT_EQ(fake.names_in(kDir), std::vector<std::string>{"config.json"});
}

// A backup name is free only when the query says no file is there: a
// backup whose query fails is never replaced.
TEST_F(ConfigStoreTest, ABackupWhoseQueryFailsIsNotReplaced) {
  const std::string file = kFile;
  fake.add_file(file, "{ broken");
  fake.add_file(file + ".bak", "an older backup");
  // The failed query on ".bak" stops the save with that read error, instead of skipping ahead to
  // ".1.bak".
  fake.failing_queries[FakePlatform::norm(file + ".bak")] = 1117;
  auto r = add_entry("a", {"C:\\a", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot read config file: Unknown error. (os error 1117)");
  EXPECT_EQ(fake.file_content(file), "{ broken");
  EXPECT_EQ(fake.file_content(file + ".bak"), "an older backup");
}

TEST_F(ConfigStoreTest, WriteFailuresLeaveTheOldFile) {
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  const std::string before = *fake.file_content(kFile);
  // A write refused for config.json leaves its earlier content. The second half points app_data at
  // a folder where creating "tarnix" is refused, which yields the distinct "Cannot create config
  // dir" message.
  fake.fail_writes.insert(FakePlatform::norm(kFile));
  auto r = add_entry("b", {"C:\\b", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot write config file: Access is denied. (os error 5)");
  EXPECT_EQ(*fake.file_content(kFile), before);

  fake.fail_writes = {FakePlatform::norm("C:\\Users\\tester\\AppData\\Roaming\\other\\tarnix")};
  fake.app_data = "C:\\Users\\tester\\AppData\\Roaming\\other";
  EXPECT_EQ(error_message(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}).error()),
            "Configuration error: Cannot create config dir: Access is denied. (os error 5)");
}

// A save writes into the file that config.json is: through a link (a synced
// settings folder) into the file it leads to, which keeps its permissions,
// with the temporary file beside it; the link stays.
TEST_F(ConfigStoreTest, SavesWriteThroughALinkIntoItsTarget) {
  const std::string target = "D:\\Sync\\tarnix\\settings.json";
  fake.add_file(target, R"({"versions":{"a":{"path":"C:\\a"}}})");
  fake.set_permissions(target, 0x2);
  fake.add_dir(kDir);
  // After the save, the link is still there, the target holds both entries with its permissions
  // unchanged, and its folder holds only settings.json, so the temporary file is gone. kDir lists
  // no names.
  fake.links[FakePlatform::norm(kFile)] = target;
  ASSERT_TRUE(add_entry("b", {"C:\\b", std::nullopt, std::nullopt}));
  EXPECT_EQ(fake.links.count(FakePlatform::norm(kFile)), 1u);
  auto saved = parse_config(*fake.file_content(target));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->versions.size(), 2u);
  EXPECT_EQ(fake.permissions(target), 0x2u);
  EXPECT_EQ(fake.names_in("D:\\Sync\\tarnix"), std::vector<std::string>{"settings.json"});
  EXPECT_TRUE(fake.names_in(kDir).empty());
  bool wrote_beside_target = false;
  // A log entry starting with "write <target>." shows that the temporary file is named after the
  // target and sits in the target's folder.
  for (const auto& e : fake.log) wrote_beside_target |= e.rfind("write " + target + ".", 0) == 0;
  EXPECT_TRUE(wrote_beside_target);

  // A read-only file is refused, with nothing written.
  fake.read_only.insert(FakePlatform::norm(target));
  const std::string before = *fake.file_content(target);
  fake.log.clear();
  auto r = add_entry("c", {"C:\\c", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot write config file: Access is denied. (os error 5)");
  EXPECT_EQ(*fake.file_content(target), before);
  EXPECT_TRUE(fake.log.empty()) << fake.log.front();
}

// A save that fails leaves config.json where it was, as it was, and nothing
// of its own beside it: the new file is written in full before anything is
// moved, and a file that did not parse is copied to its backup, not moved.
TEST_F(ConfigStoreTest, AFailedSaveLeavesThePreviousFileInPlace) {
  const std::string good = R"({"current":null,"versions":{"a":{"path":"C:\\a"}}})";
  struct Case {
    const char* name;
    std::string before;
    std::function<void(FakePlatform&)> fault;
    const char* error;
  } cases[] = {
      {"unparsable file, disk full", "{ broken", [](FakePlatform& f) { f.disk_full = true; },
       "There is not enough space on the disk. (os error 112)"},
      {"unparsable file, the last move fails", "{ broken",
       [](FakePlatform& f) {
         f.busy[FakePlatform::norm(kFile)] = {1, 3};
       },
       "The system cannot find the path specified. (os error 3)"},
      {"good file, disk full", good, [](FakePlatform& f) { f.disk_full = true; },
       "There is not enough space on the disk. (os error 112)"},
      {"good file, the last move fails", good,
       [](FakePlatform& f) {
         f.busy[FakePlatform::norm(kFile)] = {1, 3};
       },
       "The system cannot find the path specified. (os error 3)"},
  };
  // Each case uses its own FakePlatform and ScopedPlatform, so faults do not carry over from case
  // to case or from the fixture. Because the broken file is copied rather than moved, even that
  // case ends with config.json unchanged and nothing beside it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    platform::ScopedPlatform scoped(local);
    local.add_file(kFile, c.before);
    c.fault(local);
    auto r = add_entry("b", {"C:\\b", std::nullopt, std::nullopt});
    ASSERT_FALSE(r);
    EXPECT_EQ(error_message(r.error()), std::string("Configuration error: Cannot write config file: ") + c.error);
    EXPECT_EQ(local.file_content(kFile), c.before);
    EXPECT_EQ(local.names_in(kDir), std::vector<std::string>{"config.json"});
  }
}

// A program killed at any step of a save leaves config.json whole, with its
// old or its new content, and the bytes of a file that did not parse are
// always somewhere: in config.json or in its backup.
TEST(ConfigStoreKill, AKillAtAnyStepLeavesAWholeFile) {
  for (const char* before : {"{ broken", R"({"current":null,"versions":{"a":{"path":"C:\\a"}}})"}) {
    bool finished = false;
    // changes_before_kill sets how many steps the save gets before it is killed, starting at 0 and
    // growing until the add completes; ASSERT_LT bounds the loop. After each attempt, config.json
    // must exist. If its content changed, it must parse and hold "b", and for the broken input the
    // old bytes must then be in ".bak". finished must equal "content changed", so a killed save
    // never reports success, and a successful one always left new content.
    for (int changes = 0; !finished; ++changes) {
      SCOPED_TRACE(std::string(before) + ", killed after " + std::to_string(changes) + " changes");
      ASSERT_LT(changes, 20);
      FakePlatform f;
      platform::ScopedPlatform scoped(f);
      f.add_file(kFile, before);
      f.changes_before_kill = changes;
      finished = add_entry("b", {"C:\\b", std::nullopt, std::nullopt}).has_value();
      auto now = f.file_content(kFile);
      ASSERT_TRUE(now) << "no config.json";
      auto parsed = parse_config(*now);
      if (*now != before) {
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->versions.count("b"), 1u);
      }
      if (!parse_config(before) && *now != before) {
        EXPECT_EQ(f.file_content(std::string(kFile) + ".bak"), std::string(before));
      }
      EXPECT_EQ(finished, *now != before);
    }
  }
}

// After an add followed by an upsert, the folder lists only config.json, so each save's temporary
// file was moved away.
TEST_F(ConfigStoreTest, SavesLeaveNoTemporaryFiles) {
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  ASSERT_TRUE(upsert_entry("a", {"C:\\b", std::nullopt, std::nullopt}));
  auto listing = fake.list_directory(kDir);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ(listing->front().path, kFile);
}

// Aliases keep their letter case: "JAVA17" is a separate alias. Removing an alias other than the
// current one keeps current, and removing the current alias clears it. An empty config is saved as
// this exact two-space-indented text, with current null and no final line feed. upsert replaces an
// existing entry where add refuses it.
TEST_F(ConfigStoreTest, EntryOperations) {
  const JdkEntry e{"C:\\jdk", std::nullopt, std::nullopt};
  ASSERT_TRUE(add_entry("java17", e));
  EXPECT_EQ(error_message(add_entry("java17", e).error()), "Alias already exists: 'java17'");
  ASSERT_TRUE(add_entry("JAVA17", e));  // letter case makes another alias
  EXPECT_EQ(error_message(set_current_alias("nope").error()), "Alias not found: 'nope'");
  EXPECT_EQ(error_message(remove_entry("").error()), "Alias not found: ''");

  ASSERT_TRUE(set_current_alias("java17"));
  ASSERT_TRUE(remove_entry("JAVA17"));
  EXPECT_EQ(load_config()->current, std::optional<std::string>("java17"));
  ASSERT_TRUE(remove_entry("java17"));
  auto c = load_config();
  EXPECT_FALSE(c->current);
  EXPECT_TRUE(c->versions.empty());
  EXPECT_EQ(*fake.file_content(kFile), "{\n  \"current\": null,\n  \"versions\": {}\n}");

  ASSERT_TRUE(upsert_entry("x", e));
  ASSERT_TRUE(upsert_entry("x", {"C:\\other", std::string("1"), std::string("v")}));
  EXPECT_EQ(load_config()->versions.at("x").path, "C:\\other");
}

// A current alias that names no entry is loaded as it is, not rejected or cleared.
TEST_F(ConfigStoreTest, CurrentNamingAMissingAliasLoads) {
  fake.add_file(kFile, R"({"current":"gone","versions":{"a":{"path":"p"}}})");
  EXPECT_EQ(load_config()->current, std::optional<std::string>("gone"));
  ASSERT_TRUE(set_current_alias("a"));
  EXPECT_EQ(load_config()->current, std::optional<std::string>("a"));
}

// The unparsable content is dropped from the configuration, so only the new entry remains; the old
// bytes survive only in the backup.
TEST_F(ConfigStoreTest, CorruptFileThenAddHoldsOnlyTheNewEntry) {
  fake.add_file(kFile, "not json");
  ASSERT_TRUE(add_entry("n", {"C:\\n", std::nullopt, std::nullopt}));
  auto c = load_config();
  ASSERT_EQ(c->versions.size(), 1u);
  EXPECT_TRUE(c->versions.count("n"));
}

// Each kind adds its own prefix to the text. duplicate_alias and alias_not_found wrap the alias in
// single quotes without escaping it, even when it holds a quote or a line feed. other prints its
// text with no prefix, so an empty one gives an empty message.
TEST(ErrorMessage, DisplayTexts) {
  struct Case {
    CoreError e;
    const char* text;
  } cases[] = {
      {CoreError::config("x"), "Configuration error: x"},
      {CoreError::invalid_jdk_path("Path does not exist: C:\\a\\"), "Invalid JDK path: Path does not exist: C:\\a\\"},
      {CoreError::duplicate_alias("a'b\n"), "Alias already exists: 'a'b\n'"},
      {CoreError::alias_not_found(""), "Alias not found: ''"},
      {CoreError::registry("r"), "Registry error: r"},
      {CoreError::permission_denied("p"), "Permission denied: p"},
      {CoreError::io("i"), "IO error: i"},
      {CoreError::json("j"), "JSON parse error: j"},
      {CoreError::other(""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(error_message(c.e), c.text);
}

}  // namespace
}  // namespace tarnix
