#include "core/java/config_store.h"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using testing::FakePlatform;

const char* kDir = "C:\\Users\\tester\\AppData\\Roaming\\tarnix";
const char* kFile = "C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json";

class ConfigStoreTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  platform::ScopedPlatform scope{fake};
  void SetUp() override { fake.add_dir("C:\\Users\\tester\\AppData\\Roaming"); }
};

TEST_F(ConfigStoreTest, LocatesTheFileInTheRoamingFolder) {
  EXPECT_EQ(*config_dir(), kDir);
  EXPECT_EQ(*config_path(), kFile);
  fake.app_data.reset();
  for (auto r : {config_dir(), config_path()})
    EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot locate user config directory");
  EXPECT_EQ(error_message(load_config().error()), "Configuration error: Cannot locate user config directory");
  EXPECT_FALSE(save_config(Config{}));
}

TEST_F(ConfigStoreTest, WritesTheExactLayout) {
  Config c;
  c.current = "java17";
  c.versions["java17"] = {"C:\\Program Files\\Java\\jdk-17", std::string("17.0.2"), std::string("Oracle Corporation")};
  EXPECT_EQ(*serialize_config(c),
            "{\n"
            "  \"current\": \"java17\",\n"
            "  \"versions\": {\n"
            "    \"java17\": {\n"
            "      \"path\": \"C:\\\\Program Files\\\\Java\\\\jdk-17\",\n"
            "      \"detected_version\": \"17.0.2\",\n"
            "      \"vendor\": \"Oracle Corporation\"\n"
            "    }\n"
            "  }\n"
            "}");
  EXPECT_EQ(*serialize_config(Config{}), "{\n  \"current\": null,\n  \"versions\": {}\n}");
}

TEST_F(ConfigStoreTest, EscapesOnlyWhatJsonRequires) {
  Config c;
  c.versions["ä\"q"] = {"a\\b\x01\x1f\b\t\n\f\r/ü€", std::nullopt, std::nullopt};
  EXPECT_EQ(*serialize_config(c),
            "{\n  \"current\": null,\n  \"versions\": {\n    \"ä\\\"q\": {\n"
            "      \"path\": \"a\\\\b\\u0001\\u001f\\b\\t\\n\\f\\r/ü€\",\n"
            "      \"detected_version\": null,\n      \"vendor\": null\n    }\n  }\n}");
}

// The written form is the one the JSON library writes with an indent of two.
TEST_F(ConfigStoreTest, WritesWhatTheJsonLibraryWrites) {
  Config c;
  c.current = "z\x7f";
  const std::string odd[] = {
      "",        "plain",  "C:\\Program Files\\Java", std::string("nul\0x", 5), "\x01\x1f\x7f\b\t\n\f\r\"",
      "Zoë ∑ 😀", "/slash/"};
  int i = 0;
  for (const auto& s : odd) {
    c.versions["alias" + std::to_string(i++) + s] = {s, s, std::nullopt};
    c.versions["bare" + std::to_string(i++)] = {s, std::nullopt, s};
  }
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  root["current"] = *c.current;
  nlohmann::ordered_json versions = nlohmann::ordered_json::object();
  auto opt = [](const std::optional<std::string>& s) {
    return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json();
  };
  for (const auto& [alias, e] : c.versions) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["path"] = e.path;
    entry["detected_version"] = opt(e.detected_version);
    entry["vendor"] = opt(e.vendor);
    versions[alias] = std::move(entry);
  }
  root["versions"] = std::move(versions);
  EXPECT_EQ(*serialize_config(c), root.dump(2));
}

TEST_F(ConfigStoreTest, TextThatIsNotUtf8CannotBeSaved) {
  Config c;
  c.versions["java\xFF"] = {"C:\\jdk", std::nullopt, std::nullopt};
  auto r = save_config(c);
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()).rfind("Configuration error: Cannot serialize config: ", 0), 0u)
      << error_message(r.error());
  EXPECT_FALSE(fake.exists(kFile));
}

TEST_F(ConfigStoreTest, RoundTripsThroughTheFile) {
  Config c;
  c.current = "x";
  c.versions["x"] = {"C:\\jdk", std::string("21"), std::nullopt};
  c.versions["Y"] = {"", std::nullopt, std::string("")};
  ASSERT_TRUE(save_config(c));
  EXPECT_EQ(*load_config(), c);
  EXPECT_EQ(*fake.file_content(kFile), *serialize_config(c));
}

struct ReadCase {
  const char* name;
  const char* text;
  bool ok;
  const char* error_part;  // for failures: a piece of the description
};

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, AcceptsAndRejects) {
  const auto& c = GetParam();
  auto r = parse_config(c.text);
  EXPECT_EQ(r.has_value(), c.ok) << c.text;
  if (!r && c.error_part) {
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Config, ReaderTable,
    ::testing::Values(
        ReadCase{"minimal", R"({"versions":{}})", true, nullptr},
        ReadCase{"members_any_order", R"({"versions":{},"current":"a"})", true, nullptr},
        ReadCase{"unknown_members", R"({"x":[1,{"y":2}],"versions":{"a":{"path":"p","z":true}}})", true, nullptr},
        ReadCase{"array_forms", R"([null,{"a":["p",null,null]}])", true, nullptr},
        ReadCase{"white_space", " \t\r\n{\"versions\":{}}\n\r\t ", true, nullptr},
        ReadCase{"empty_object", "{}", false, "missing field `versions`"},
        ReadCase{"empty_file", "", false, "EOF while parsing"},
        ReadCase{"only_space", "  \n ", false, "EOF while parsing"},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF{\"versions\":{}}", true, nullptr},
        ReadCase{"byte_order_mark_twice", "\xEF\xBB\xBF\xEF\xBB\xBF{\"versions\":{}}", false, "expected value"},
        ReadCase{"byte_order_mark_after_space", " \xEF\xBB\xBF{\"versions\":{}}", false, "expected value"},
        ReadCase{"duplicate_current", R"({"current":null,"versions":{},"current":"a"})", false,
                 "duplicate field `current`"},
        ReadCase{"duplicate_versions", R"({"versions":{},"versions":{}})", false, "duplicate field `versions`"},
        ReadCase{"duplicate_path", R"({"versions":{"a":{"path":"p","path":"q"}}})", false, "duplicate field `path`"},
        ReadCase{"short_array", R"([null])", false, "struct Config with 2 elements"},
        ReadCase{"long_array", R"([null,{},1])", false, nullptr},
        ReadCase{"not_struct", R"("text")", false, "expected struct Config"},
        ReadCase{"current_number", R"({"current":5,"versions":{}})", false, "integer `5`, expected a string"},
        ReadCase{"versions_array", R"({"versions":[]})", false, "expected a map"},
        // Found values are named as the desktop's argument errors name them.
        ReadCase{"versions_text", R"({"versions":"a\u0000\"\u007f"})", false,
                 R"(invalid type: string "a\0\"\u{7f}", expected a map)"},
        ReadCase{"current_exponent", R"({"current":1e2,"versions":{}})", false, "floating point `100.0`"},
        ReadCase{"entry_short", R"({"versions":{"a":["p",null]}})", false, "struct JdkEntry with 3 elements"},
        ReadCase{"entry_not_struct", R"({"versions":{"a":1.5}})", false, "expected struct JdkEntry"},
        ReadCase{"entry_no_path", R"({"versions":{"a":{"vendor":null}}})", false, "missing field `path`"},
        ReadCase{"path_null", R"({"versions":{"a":{"path":null}}})", false, "expected a string"},
        ReadCase{"vendor_bool", R"({"versions":{"a":{"path":"p","vendor":true}}})", false, "boolean `true`"},
        ReadCase{"trailing_comma", R"({"versions":{},})", false, nullptr},
        ReadCase{"trailing_text", R"({"versions":{}} x)", false, "trailing characters"},
        ReadCase{"comment", "{\"versions\":{}} // c", false, nullptr},
        ReadCase{"lone_surrogate", R"({"current":"\ud800","versions":{}})", false, "surrogate"},
        ReadCase{"deep_nesting",
                 "{\"x\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                 "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]",
                 false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader stops at the first problem it meets, in the order of the text:
// a value of the wrong type is named even when the text goes wrong after it,
// and the elements of a tuple are read before its length is judged.
TEST(ConfigReader, ReportsTheFirstProblemOfTheText) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"current":5,"versions":{} x)", "invalid type: integer `5`, expected a string at line 1 column 12"},
      {R"({"versions":[1,}, "x")", "invalid type: sequence, expected a map at line 1 column 13"},
      {R"({"versions":{"a":{"path":"p","vendor":7 "x"}}})",
       "invalid type: integer `7`, expected a string at line 1 column 39"},
      {R"([null,{},[1 2]])", "trailing characters at line 1 column 10"},
      {R"({"versions":{"a":[1,null,null,2]}})", "invalid type: integer `1`, expected a string at line 1 column 19"},
      {R"({"versions":{"a":["p",null,null,2]}})", "trailing characters at line 1 column 33"},
      {R"({"versions":{"a":["p",null]}})",
       "invalid length 2, expected struct JdkEntry with 3 elements at line 1 column 18"},
      {R"({"versions":{"a":{"vendor":null}}, "versions":1})", "missing field `path` at line 1 column 18"},
      {R"({"versions":{}, "versions":[}, x)", "duplicate field `versions` at line 1 column 28"},
      {R"({"x":[1,{"y":tru}],"versions":5})", "expected value at line 1 column 14"},
  };
  for (const auto& c : cases) {
    auto r = parse_config(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(ConfigReader, DecodesEscapesAndKeepsTheLaterAlias) {
  auto r = parse_config(R"({"current":"\u00e4\ud83d\ude00","versions":{"a":{"path":"1"},"a":{"path":"2"}}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r->current, "ä😀");
  ASSERT_EQ(r->versions.size(), 1u);
  EXPECT_EQ(r->versions.at("a").path, "2");
  EXPECT_FALSE(r->versions.at("a").detected_version);
}

TEST_F(ConfigStoreTest, MissingFileIsEmptyAndCreatesNothing) {
  auto c = load_config();
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, Config{});
  EXPECT_FALSE(fake.exists(kDir));
  ASSERT_TRUE(add_entry("java21", {"C:\\jdk21", std::nullopt, std::nullopt}));
  EXPECT_TRUE(fake.exists(kFile));
}

TEST_F(ConfigStoreTest, UnparsableFileWarnsAndCountsAsEmpty) {
  fake.add_file(kFile, "{}");
  auto c = load_config();
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, Config{});
  EXPECT_EQ(fake.stderr_text,
            "Warning: config file is corrupted (missing field `versions` at line 1 column 1), starting fresh. "
            "The next save keeps it as \"C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json.bak\".\n");
  EXPECT_EQ(*fake.file_content(kFile), "{}");
  EXPECT_FALSE(fake.exists(std::string(kFile) + ".bak"));
}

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
  EXPECT_EQ(error_message(remove_entry("a").error()), "Alias not found: 'a'");
  EXPECT_NE(fake.stderr_text.find("keeps it as \"" + file + ".2.bak\""), std::string::npos) << fake.stderr_text;
  EXPECT_FALSE(fake.exists(file + ".2.bak"));  // a failed change saves nothing
  ASSERT_TRUE(upsert_entry("c", {"C:\\c", std::nullopt, std::nullopt}));
  EXPECT_EQ(fake.file_content(file + ".bak"), "an older backup");
  EXPECT_EQ(fake.file_content(file + ".1.bak"), "{ broken");
  EXPECT_EQ(fake.file_content(file + ".2.bak"), "[\"broken again\"");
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
  EXPECT_EQ(saved.front(), '{');  // written without the mark
  EXPECT_EQ(parse_config(saved)->versions.size(), 2u);
  EXPECT_FALSE(fake.exists(std::string(kFile) + ".bak"));
}

// The file's new content is written once; a file that did not parse is
// copied to its backup from what the load read, so it is not read again.
TEST_F(ConfigStoreTest, AChangeReadsTheFileOnceAndWritesItOnce) {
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
  fake.fail_writes.insert(FakePlatform::norm(kFile));
  auto r = add_entry("b", {"C:\\b", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot write config file: Access is denied. (os error 5)");
  EXPECT_EQ(*fake.file_content(kFile), before);

  fake.fail_writes = {FakePlatform::norm("C:\\Users\\tester\\AppData\\Roaming\\other\\tarnix")};
  fake.app_data = "C:\\Users\\tester\\AppData\\Roaming\\other";
  EXPECT_EQ(error_message(save_config(Config{}).error()),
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

// On Windows, a move onto a file that another program holds open fails for
// a moment (a sharing violation, or access denied): the save tries again, with
// waits that double up to a tenth of a second, twenty times in all. Other
// failures are not tried again.
TEST_F(ConfigStoreTest, AMoveThatMeetsAnOpenFileIsTriedAgain) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    FakePlatform::Busy busy;
    bool saved;
    std::size_t waits;
  } cases[] = {
      {"sharing violation, three times", {3, platform::kErrorSharingViolation}, true, 3},
      {"access denied, nineteen times", {19, platform::kErrorAccessDenied}, true, 19},
      {"sharing violation, twenty times", {20, platform::kErrorSharingViolation}, false, 19},
      {"another failure", {1, platform::kErrorPathNotFound}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    platform::ScopedPlatform scoped(local);
    local.add_file(kFile, R"({"versions":{}})");
    local.busy[FakePlatform::norm(kFile)] = c.busy;
    auto r = add_entry("b", {"C:\\b", std::nullopt, std::nullopt});
    EXPECT_EQ(r.has_value(), c.saved);
    ASSERT_EQ(local.sleeps.size(), c.waits);
    EXPECT_EQ(parse_config(*local.file_content(kFile))->versions.size(), c.saved ? 1u : 0u);
    EXPECT_EQ(local.names_in(kDir), std::vector<std::string>{"config.json"});
    if (c.waits == 19) {
      const std::vector<milliseconds> first = {milliseconds(2),  milliseconds(4),  milliseconds(8),  milliseconds(16),
                                               milliseconds(32), milliseconds(64), milliseconds(100)};
      EXPECT_EQ(std::vector<milliseconds>(local.sleeps.begin(), local.sleeps.begin() + 7), first);
      EXPECT_EQ(local.sleeps.back(), milliseconds(100));
    }
  }
}

TEST_F(ConfigStoreTest, SavesLeaveNoTemporaryFiles) {
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  ASSERT_TRUE(upsert_entry("a", {"C:\\b", std::nullopt, std::nullopt}));
  auto listing = fake.list_directory(kDir);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ(listing->front().path, kFile);
}

// Saves killed between writing their temporary file and moving it over
// config.json leave config.json.<hex>.tmp behind; a later save removes those
// that are old enough that no running save can still be writing them.
TEST_F(ConfigStoreTest, SavesRemoveTemporaryFilesThatKilledSavesLeft) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  const std::string dir = kDir;
  const auto start = fake.clock;
  const std::string old_tmp = dir + "\\config.json.0123456789ab.tmp";
  fake.add_file(old_tmp, "{");
  const std::vector<std::string> kept = {
      dir + "\\config.json.0123456789ag.tmp",  // not a name this program makes
      dir + "\\config.json.0123456789a.tmp",
      dir + "\\config.json.0123456789abc.tmp",
      dir + "\\other.json.0123456789ab.tmp",
      dir + "\\config.json.0123456789ab.bak",
      dir + "\\config.json.bak",
  };
  for (const auto& f : kept) fake.add_file(f, "x");
  fake.add_dir(dir + "\\config.json.aaaaaaaaaaaa.tmp");
  fake.clock = start + minutes(10) + seconds(1);
  const std::string fresh_tmp = dir + "\\config.json.fedcba987654.tmp";
  fake.add_file(fresh_tmp, "{");  // another program may still be writing this one
  fake.clock = start + minutes(15);

  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  EXPECT_FALSE(fake.exists(old_tmp));
  EXPECT_TRUE(fake.exists(fresh_tmp));
  for (const auto& f : kept) EXPECT_TRUE(fake.exists(f)) << f;
  EXPECT_TRUE(fake.exists(dir + "\\config.json.aaaaaaaaaaaa.tmp"));

  // Once it is five minutes old, the next save removes it too.
  fake.clock = start + minutes(15) + seconds(1);
  ASSERT_TRUE(upsert_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  EXPECT_FALSE(fake.exists(fresh_tmp));
  for (const auto& f : kept) EXPECT_TRUE(fake.exists(f)) << f;
}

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

TEST_F(ConfigStoreTest, CurrentNamingAMissingAliasLoads) {
  fake.add_file(kFile, R"({"current":"gone","versions":{"a":{"path":"p"}}})");
  EXPECT_EQ(load_config()->current, std::optional<std::string>("gone"));
  ASSERT_TRUE(set_current_alias("a"));
  EXPECT_EQ(load_config()->current, std::optional<std::string>("a"));
}

TEST_F(ConfigStoreTest, CorruptFileThenAddHoldsOnlyTheNewEntry) {
  fake.add_file(kFile, "not json");
  ASSERT_TRUE(add_entry("n", {"C:\\n", std::nullopt, std::nullopt}));
  auto c = load_config();
  ASSERT_EQ(c->versions.size(), 1u);
  EXPECT_TRUE(c->versions.count("n"));
}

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
