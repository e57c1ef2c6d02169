// Switching the active JDK: the Path rewrite, value types, the order of
// effects and the environment status, against the in-memory platform.
#include "core/java/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/java/config_store.h"
#include "core/text/utf.h"
#include "tests/support/config_file.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

// One environment's Path rewritten, and its JAVA_HOME set, as a switch does
// them (apply_environment), on their own.
Result<void> rewrite_path_of(EnvScope scope, const std::string& new_bin, const std::vector<std::string>& bins) {
  // An error from prepare_environment returns before set_path runs, so a failed preparation writes
  // nothing.
  auto env = prepare_environment(scope);
  if (!env) return pass_error(env);
  return set_path(*env, new_bin, bins);
}
// Same order as rewrite_path_of: prepare, then write; used by the JAVA_HOME type test alone.
Result<void> set_java_home_of(EnvScope scope, const std::string& value) {
  auto env = prepare_environment(scope);
  if (!env) return pass_error(env);
  return set_java_home(*env, value);
}

using platform::RegRoot;
using testing::FakePlatform;

// The user environment's subkey under HKCU; kSystemKey is the machine environment's subkey under
// HKLM.
constexpr const char* kUserKey = "Environment";
constexpr const char* kSystemKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
// use_alias returns this text, as a successful result, whenever the user environment was switched
// and the machine environment was left as it was.
const std::string kWarning =
    "System environment (HKLM) could not be updated \xE2\x80\x94 run as Administrator to apply changes system-wide. "
    "User environment was updated successfully.";

// Both environment keys exist from the start, so fixture tests begin with empty user and machine
// environments; scoped_ keeps fake_ active for the whole test.
class EnvironmentTest : public ::testing::Test {
 protected:
  // fake_ is declared before scoped_, so it is built before scoped_ takes it and destroyed after
  // scoped_ lets go.
  EnvironmentTest() : scoped_(fake_) {
    fake_.add_reg_key(RegRoot::CurrentUser, kUserKey);
    fake_.add_reg_key(RegRoot::LocalMachine, kSystemKey);
  }

  // The type defaults to REG_SZ; tests pass kRegExpandSz where they model a Path.
  void set_user(const std::string& name, const std::string& value, std::uint32_t type = platform::kRegSz) {
    fake_.set_reg_text(RegRoot::CurrentUser, kUserKey, name, value, type);
  }
  void set_system(const std::string& name, const std::string& value, std::uint32_t type = platform::kRegSz) {
    fake_.set_reg_text(RegRoot::LocalMachine, kSystemKey, name, value, type);
  }
  std::optional<std::string> user(const std::string& name) const {
    return fake_.get_reg_text(RegRoot::CurrentUser, kUserKey, name);
  }
  std::optional<std::string> system(const std::string& name) const {
    return fake_.get_reg_text(RegRoot::LocalMachine, kSystemKey, name);
  }
  // Returns kRegNone when the value is absent, so an assertion on the type also catches a missing
  // value.
  std::uint32_t user_type(const std::string& name) const {
    auto v = fake_.get_reg(RegRoot::CurrentUser, kUserKey, name);
    return v ? v->type : platform::kRegNone;
  }

  // Saves a configuration of (alias, folder) entries and an optional current alias.
  void configure(const std::vector<std::pair<std::string, std::string>>& entries,
                 std::optional<std::string> current = std::nullopt) {
    // write_config replaces the whole file; PathWriteFailurePutsJavaHomeBack calls this between
    // cases to reset current to none.
    Config config;
    config.current = std::move(current);
    for (const auto& [alias, path] : entries) config.versions[alias] = JdkEntry{path, std::nullopt, std::nullopt};
    testing::write_config(config);
  }
  // A load failure fails the test here and yields nullopt, so callers need no check of their own.
  std::optional<std::string> saved_current() {
    auto config = load_config();
    EXPECT_TRUE(config.has_value());
    return config ? config->current : std::nullopt;
  }

  FakePlatform fake_;
  platform::ScopedPlatform scoped_;
};

// ---------------------------------------------------------------- Path rewrite

struct RewriteCase {
  const char* label;
  std::optional<std::string> old_path;  // none: no Path value at all
  // Bin folders of the configured JDKs; any Path entry matching one of them, or new_bin, is
  // removed before new_bin is put first.
  std::vector<std::string> bins;
  std::string new_bin;
  std::string expected;
};

// The rewrite splits on ';', trims spaces, drops empty pieces, drops entries equal to new_bin or a
// listed bin ignoring letter case only, then puts new_bin first exactly as passed. Row one:
// "C:\A;;  C:\jdk17\bin ;C:\B;" gives "C:\A", "", "C:\jdk17\bin", "C:\B", ""; the empties and the
// jdk17 bin go, leaving "C:\jdk21\bin;C:\A;C:\B".
TEST_F(EnvironmentTest, PathRewriteTable) {
  const std::vector<std::string> two = {"C:\\jdk17\\bin", "C:\\jdk21\\bin"};
  // In the "@[" row, '@' and '[' sit exactly 32 below '`' and '{', as 'A' sits below 'a', so a
  // fold done by arithmetic on every byte would drop that entry.
  const std::vector<RewriteCase> cases = {
      {"empty pieces and padding", "C:\\A;;  C:\\jdk17\\bin ;C:\\B;", two, "C:\\jdk21\\bin",
       "C:\\jdk21\\bin;C:\\A;C:\\B"},
      {"letter case is ignored, trailing \\ and %VAR% are not", "C:\\JDK17\\BIN;C:\\jdk17\\bin\\;%JAVA_HOME%\\bin", two,
       "C:\\jdk21\\bin", "C:\\jdk21\\bin;C:\\jdk17\\bin\\;%JAVA_HOME%\\bin"},
      {"new bin already first", "C:\\jdk21\\bin;C:\\A", two, "C:\\jdk21\\bin", "C:\\jdk21\\bin;C:\\A"},
      {"new bin elsewhere, other case", "C:\\A;c:\\JDK21\\BIN;C:\\B", two, "C:\\jdk21\\bin",
       "C:\\jdk21\\bin;C:\\A;C:\\B"},
      {"foreign duplicates stay", "C:\\A;c:\\a;C:\\A", two, "C:\\jdk21\\bin", "C:\\jdk21\\bin;C:\\A;c:\\a;C:\\A"},
      {"slash for backslash differs", "C:/jdk17/bin;\"C:\\jdk17\\bin\"", two, "C:\\jdk21\\bin",
       "C:\\jdk21\\bin;C:/jdk17/bin;\"C:\\jdk17\\bin\""},
      {"non-ASCII letter case",
       "D:\\\xC3\x84JDK\\BIN;C:\\A",
       {"D:\\\xC3\xA4jdk\\bin"},
       "C:\\jdk21\\bin",
       "C:\\jdk21\\bin;C:\\A"},
      {"every ASCII letter's case, A to Z",
       "C:\\ZULU\\ABCDEFGHIJKLMNOPQRSTUVWXYZ\\BIN;C:\\A",
       {"C:\\zulu\\abcdefghijklmnopqrstuvwxyz\\bin"},
       "C:\\jdk21\\bin",
       "C:\\jdk21\\bin;C:\\A"},
      {"only letters have a case: @ and [ are not ` and {",
       "C:\\@[\\bin;C:\\A",
       {"C:\\`{\\bin"},
       "C:\\jdk21\\bin",
       "C:\\jdk21\\bin;C:\\@[\\bin;C:\\A"},
      {"only separators", ";; ; ;", two, "C:\\jdk21\\bin", "C:\\jdk21\\bin"},
      {"empty value", "", two, "C:\\jdk21\\bin", "C:\\jdk21\\bin"},
      {"no value", std::nullopt, two, "C:\\jdk21\\bin", "C:\\jdk21\\bin"},
      {"new bin kept as passed", "C:\\A", {}, "C:\\My JDK\\bin", "C:\\My JDK\\bin;C:\\A"},
      {"new bin dropped though no JDK names it",
       "C:\\A;c:\\my jdk\\BIN",
       {},
       "C:\\My JDK\\bin",
       "C:\\My JDK\\bin;C:\\A"},
  };
  // Each row builds its own fake instead of the fixture's, so Path starts exactly as the row gives
  // it, stored as REG_EXPAND_SZ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakePlatform fake;
    platform::ScopedPlatform scoped(fake);
    fake.add_reg_key(RegRoot::CurrentUser, kUserKey);
    if (c.old_path) fake.set_reg_text(RegRoot::CurrentUser, kUserKey, "Path", *c.old_path, platform::kRegExpandSz);
    ASSERT_TRUE(rewrite_path_of(EnvScope::User, c.new_bin, c.bins).has_value());
    EXPECT_EQ(fake.get_reg_text(RegRoot::CurrentUser, kUserKey, "Path"), c.expected);
  }
}

// A REG_SZ or REG_EXPAND_SZ Path keeps its type; a Path created from nothing becomes
// REG_EXPAND_SZ.
TEST_F(EnvironmentTest, PathKeepsItsStringTypeElseExpandSz) {
  struct Case {
    std::optional<std::uint32_t> before;
    std::uint32_t after;
  };
  const Case cases[] = {{platform::kRegSz, platform::kRegSz},
                        {platform::kRegExpandSz, platform::kRegExpandSz},
                        {std::nullopt, platform::kRegExpandSz}};
  for (const auto& c : cases) {
    // -1 marks the row with no Path value before the rewrite.
    SCOPED_TRACE(c.before ? static_cast<int>(*c.before) : -1);
    FakePlatform fake;
    platform::ScopedPlatform scoped(fake);
    fake.add_reg_key(RegRoot::CurrentUser, kUserKey);
    if (c.before) fake.set_reg_text(RegRoot::CurrentUser, kUserKey, "Path", "C:\\A", *c.before);
    ASSERT_TRUE(rewrite_path_of(EnvScope::User, "C:\\jdk\\bin", {}).has_value());
    auto v = fake.get_reg(RegRoot::CurrentUser, kUserKey, "Path");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, c.after);
    // UTF-16LE text with exactly one terminating NUL.
    const std::string text = c.before ? "C:\\jdk\\bin;C:\\A" : "C:\\jdk\\bin";
    // "C:\jdk\bin;C:\A" is 15 units, so 32 bytes: the last two are the one NUL unit, and the byte
    // at size-4, the low byte of the last letter, is not zero, so no second NUL precedes it.
    ASSERT_EQ(v->data.size(), (text.size() + 1) * 2);
    EXPECT_EQ(v->data[v->data.size() - 1], '\0');
    EXPECT_EQ(v->data[v->data.size() - 2], '\0');
    EXPECT_NE(v->data[v->data.size() - 4], '\0');
  }
}

// Entries that Tarnix does not own come back unit for unit, even when they are
// not valid UTF-16; they are still compared as text, an unpaired surrogate
// reading as U+FFFD.
TEST_F(EnvironmentTest, ForeignEntriesKeepTheirUnitsExactly) {
  // An unpaired high surrogate followed by 'x'. The next two strings hold an unpaired low
  // surrogate at the start, and one inside a folder the configuration names.
  const std::u16string lone_high = u"C:\\bad\\" + std::u16string(1, char16_t(0xD800)) + u"x";
  const std::u16string lone_low = std::u16string(1, char16_t(0xDC01)) + u"\\tail";
  const std::u16string owned = u"D:\\" + std::u16string(1, char16_t(0xDFFF)) + u"jdk\\bin";
  // Spaces around lone_low must be trimmed away, the jdk17 bin and owned must be dropped, and the
  // non-ASCII last entry must survive.
  const std::u16string old_path = lone_high + u"; " + lone_low + u" ;C:\\jdk17\\bin;" + owned + u";C:\\\x00e9t\xe9";
  fake_.set_reg(RegRoot::CurrentUser, kUserKey, "Path", platform::kRegExpandSz, platform::reg_string_data(old_path));

  // The configured bin folder of the third entry holds U+FFFD where the entry
  // holds its unpaired surrogate.
  ASSERT_TRUE(
      rewrite_path_of(EnvScope::User, "C:\\jdk21\\bin", {"C:\\jdk17\\bin", "D:\\\xEF\xBF\xBDJDK\\bin"}).has_value());
  // The data is compared as raw units rather than converted text, so a surrogate replaced on the
  // way back would fail; the streamed text only helps a reader of the failure.
  auto v = fake_.get_reg(RegRoot::CurrentUser, kUserKey, "Path");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, platform::kRegExpandSz);
  EXPECT_TRUE(v->data ==
              platform::reg_string_data(u"C:\\jdk21\\bin;" + lone_high + u";" + lone_low + u";C:\\\x00e9t\xe9"))
      << text::utf16_to_utf8(platform::reg_string_units(v->data));
}

// More than 32 KiB of entries, each with an unexpanded %SOME_VAR%, must all come back in order
// after the rewrite; only the trailing jdk17 bin is dropped.
TEST_F(EnvironmentTest, LongPathSurvivesWhole) {
  std::string old_path;
  std::vector<std::string> entries;
  // The loop stops once the text reaches 32768 bytes; entries keeps each piece so the expected
  // value can be rebuilt after new_bin.
  for (int i = 0; old_path.size() < 32 * 1024; ++i) {
    std::string entry = "C:\\Tools\\package-" + std::to_string(i) + "\\%SOME_VAR%\\bin";
    if (!old_path.empty()) old_path += ';';
    old_path += entry;
    entries.push_back(entry);
  }
  old_path += ";C:\\jdk17\\bin";
  set_user("Path", old_path, platform::kRegExpandSz);
  ASSERT_TRUE(rewrite_path_of(EnvScope::User, "C:\\jdk21\\bin", {"C:\\jdk17\\bin", "C:\\jdk21\\bin"}).has_value());
  std::string expected = "C:\\jdk21\\bin";
  for (const auto& e : entries) expected += ";" + e;
  EXPECT_EQ(user("Path"), expected);
}

// A Path that exists but is not one text must never be replaced by the new
// bin folder alone or by its text up to the first NUL: that would wipe the
// user's or the machine's Path, or every entry after the first of a list.
TEST_F(EnvironmentTest, PathThatIsNotOneTextFailsAndStaysUntouched) {
  // Three non-string registry types, each of which must fail the rewrite and be left byte for byte
  // as it was.
  const struct {
    std::uint32_t type;
    std::string data;
  } cases[] = {
      {platform::kRegBinary, std::string("\x01\x02\x03\x04", 4)},
      {platform::kRegDword, std::string("\x07\0\0\0", 4)},
      {platform::kRegMultiSz, platform::reg_string_data(u"C:\\m1") + platform::reg_string_data(u"C:\\m2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    fake_.set_reg(RegRoot::CurrentUser, kUserKey, "Path", c.type, c.data);
    auto r = rewrite_path_of(EnvScope::User, "C:\\jdk\\bin", {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), CoreError::Kind::Registry);
    // error_message adds the "Registry error: " prefix to the payload, and the payload names the
    // numeric type of the stored value.
    EXPECT_EQ(error_message(r.error()), "Registry error: Cannot read Path: the value Path has type " +
                                            std::to_string(c.type) + ", not a string type");
    auto v = fake_.get_reg(RegRoot::CurrentUser, kUserKey, "Path");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, c.type);
    EXPECT_EQ(v->data, c.data);
  }

  // Elevated, so the machine key opens for writing and the failure comes from the value's type.
  // The payload says "system Path", and its type 4 is that of the kRegDword value.
  fake_.set_reg(RegRoot::LocalMachine, kSystemKey, "Path", platform::kRegDword, std::string("\x07\0\0\0", 4));
  fake_.admin = true;
  auto s = rewrite_path_of(EnvScope::System, "C:\\jdk\\bin", {});
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().payload(), "Cannot read system Path: the value Path has type 4, not a string type");
  EXPECT_EQ(fake_.get_reg(RegRoot::LocalMachine, kSystemKey, "Path")->type, platform::kRegDword);
}

// A platform whose registry fails to read one value with an error other than
// "not found".
class FailingReadPlatform : public FakePlatform {
 public:
  // Compared against the queried name after lowering it, so this must be lowercase; "Path" and
  // "PATH" both match.
  std::string failing_name = "path";
  RegRoot failing_root = RegRoot::CurrentUser;

  // Open failures, and keys under any other root, come back untouched; only keys under
  // failing_root are wrapped.
  OsResult<std::unique_ptr<platform::RegKey>> open_key(RegRoot root, std::string_view subkey,
                                                       std::uint32_t access) override {
    auto key = FakePlatform::open_key(root, subkey, access);
    if (!key || root != failing_root) return key;
    // The wrapper holds a reference to this platform, which must outlive the key; failing_name is
    // read at query time, not at open time.
    return std::unique_ptr<platform::RegKey>(new Key(std::move(*key), *this));
  }

 private:
  class Key : public platform::RegKey {
   public:
    Key(std::unique_ptr<platform::RegKey> inner, FailingReadPlatform& owner)
        : inner_(std::move(inner)), owner_(owner) {}
    // Only reads of the chosen value fail; writes, deletes and subkey listing go straight to the
    // wrapped key.
    platform::OsResult<platform::RegValue> query_value(std::string_view name) override {
      std::string lower(name);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // kErrorMoreData is an error other than not-found, so the code cannot treat the Path as
      // simply absent.
      if (lower == owner_.failing_name) return unexpected(owner_.os_error(platform::kErrorMoreData));
      return inner_->query_value(name);
    }
    platform::OsResult<void> set_value(std::string_view n, std::uint32_t t, std::string_view d) override {
      return inner_->set_value(n, t, d);
    }
    platform::OsResult<void> delete_value(std::string_view n) override { return inner_->delete_value(n); }
    platform::OsResult<std::vector<std::string>> subkeys() override { return inner_->subkeys(); }

   private:
    std::unique_ptr<platform::RegKey> inner_;
    FailingReadPlatform& owner_;
  };
};

// A failed read of the user Path stops the whole switch: no registry set, no broadcast, and
// current stays unrecorded.
TEST(EnvironmentFaults, PathReadErrorStopsTheUserSwitch) {
  FailingReadPlatform fake;
  platform::ScopedPlatform scoped(fake);
  fake.add_reg_key(RegRoot::CurrentUser, kUserKey);
  fake.add_reg_key(RegRoot::LocalMachine, kSystemKey);
  fake.set_reg_text(RegRoot::CurrentUser, kUserKey, "Path", "C:\\Keep\\Me", platform::kRegExpandSz);
  fake.set_reg_text(RegRoot::CurrentUser, kUserKey, "JAVA_HOME", "C:\\old", platform::kRegExpandSz);
  fake.add_jdk("C:\\jdk21");
  Config config;
  config.versions["java21"] = JdkEntry{"C:\\jdk21", std::nullopt, std::nullopt};
  testing::write_config(config);

  auto r = use_alias("java21");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), CoreError::Kind::Registry);
  EXPECT_TRUE(r.error().payload().rfind("Cannot read Path: ", 0) == 0) << r.error().payload();
  EXPECT_EQ(fake.get_reg_text(RegRoot::CurrentUser, kUserKey, "Path"), "C:\\Keep\\Me");
  // Path is read before anything is written: JAVA_HOME keeps its value and type.
  EXPECT_EQ(fake.get_reg_text(RegRoot::CurrentUser, kUserKey, "JAVA_HOME"), "C:\\old");
  EXPECT_EQ(fake.get_reg(RegRoot::CurrentUser, kUserKey, "JAVA_HOME")->type, platform::kRegExpandSz);
  // Any log entry starting "set " would be a registry write; none may appear.
  for (const auto& e : fake.log) EXPECT_NE(e.rfind("set ", 0), 0u) << e;
  EXPECT_EQ(fake.broadcasts, 0);
  EXPECT_EQ(load_config()->current, std::nullopt);
}

// A failed read of the machine Path only becomes the warning. The user environment is switched,
// the broadcast is sent once, and current is saved.
TEST(EnvironmentFaults, SystemPathReadErrorBecomesTheWarning) {
  FailingReadPlatform fake;
  platform::ScopedPlatform scoped(fake);
  fake.failing_root = RegRoot::LocalMachine;
  fake.admin = true;
  fake.add_reg_key(RegRoot::CurrentUser, kUserKey);
  fake.set_reg_text(RegRoot::LocalMachine, kSystemKey, "Path", "C:\\Windows\\system32", platform::kRegExpandSz);
  fake.add_jdk("C:\\jdk21");
  Config config;
  config.versions["java21"] = JdkEntry{"C:\\jdk21", std::nullopt, std::nullopt};
  testing::write_config(config);

  auto r = use_alias("java21");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, kWarning);
  EXPECT_EQ(fake.get_reg_text(RegRoot::LocalMachine, kSystemKey, "Path"), "C:\\Windows\\system32");
  // The machine's Path is read before anything is written: its JAVA_HOME stays unwritten.
  EXPECT_EQ(fake.get_reg(RegRoot::LocalMachine, kSystemKey, "JAVA_HOME"), std::nullopt);
  // The user Path had no value before, so it becomes the new bin folder alone.
  EXPECT_EQ(fake.get_reg_text(RegRoot::CurrentUser, kUserKey, "Path"), "C:\\jdk21\\bin");
  EXPECT_EQ(fake.broadcasts, 1);
  EXPECT_EQ(load_config()->current, "java21");
}

// ---------------------------------------------------------------- JAVA_HOME

TEST_F(EnvironmentTest, JavaHomeIsAlwaysWrittenAsSz) {
  // Unlike Path, which keeps its string type, JAVA_HOME is replaced as REG_SZ even when it was
  // REG_EXPAND_SZ before.
  set_user("JAVA_HOME", "%ProgramFiles%\\Java\\jdk-17", platform::kRegExpandSz);
  ASSERT_TRUE(set_java_home_of(EnvScope::User, "C:\\jdk21").has_value());
  EXPECT_EQ(user_type("JAVA_HOME"), platform::kRegSz);
  EXPECT_EQ(user("JAVA_HOME"), "C:\\jdk21");
}

// Absent gives nullopt and empty gives "". The value is found under a differently cased name and
// returned unexpanded. A non-string type reads as nullopt, not an error.
TEST_F(EnvironmentTest, ReadUserJavaHome) {
  EXPECT_EQ(read_user_java_home(), std::nullopt);
  set_user("JAVA_HOME", "", platform::kRegSz);
  EXPECT_EQ(read_user_java_home(), "");
  set_user("java_home", "%X%\\jdk", platform::kRegExpandSz);
  EXPECT_EQ(read_user_java_home(), "%X%\\jdk");
  fake_.set_reg(RegRoot::CurrentUser, kUserKey, "JAVA_HOME", platform::kRegDword, std::string(4, '\0'));
  EXPECT_EQ(read_user_java_home(), std::nullopt);
}

// Every trailing '\' and '/' is trimmed before "\bin" is appended; the result is sorted because
// its order is not part of the contract.
TEST_F(EnvironmentTest, CollectBinDirsTrimsEverySeparator) {
  Config config;
  config.versions["a"] = JdkEntry{"C:\\jdk17\\/\\", std::nullopt, std::nullopt};
  config.versions["b"] = JdkEntry{"C:\\jdk21", std::nullopt, std::nullopt};
  auto bins = collect_bin_dirs(config);
  std::sort(bins.begin(), bins.end());
  EXPECT_EQ(bins, (std::vector<std::string>{"C:\\jdk17\\bin", "C:\\jdk21\\bin"}));
}

// ---------------------------------------------------------------- use_alias

TEST_F(EnvironmentTest, SwitchNotElevatedWritesUserAndWarns) {
  // The configured folder "C:\jdk17\" trims to the bin "C:\jdk17\bin", which removes that entry
  // from the user Path; the machine environment stays as it was.
  fake_.add_jdk("C:\\jdk17");
  fake_.add_jdk("C:\\jdk21");
  configure({{"java17", "C:\\jdk17\\"}, {"java21", "C:\\jdk21"}}, "java17");
  set_user("Path", "C:\\jdk17\\bin;%USERPROFILE%\\bin", platform::kRegExpandSz);
  set_system("Path", "C:\\Windows", platform::kRegExpandSz);
  // Clearing the log after setup leaves only the switch's own effects to inspect.
  fake_.log.clear();

  auto r = use_alias("java21");
  ASSERT_TRUE(r.has_value()) << error_message(r.error());
  // The result holds an optional warning: the outer check is success, this one that a warning was
  // returned.
  ASSERT_TRUE(*r);
  EXPECT_EQ(**r, kWarning);
  // Pins the warning text's length in bytes, alongside the equality check above.
  EXPECT_EQ(kWarning.size(), 144u);
  EXPECT_EQ(user("JAVA_HOME"), "C:\\jdk21");
  EXPECT_EQ(user("Path"), "C:\\jdk21\\bin;%USERPROFILE%\\bin");
  EXPECT_EQ(system("JAVA_HOME"), std::nullopt);
  EXPECT_EQ(system("Path"), "C:\\Windows");
  EXPECT_EQ(fake_.broadcasts, 1);
  EXPECT_EQ(saved_current(), "java21");

  // Effects in order: user JAVA_HOME, user Path, the broadcast, then the save.
  std::vector<std::string> effects;
  // Only registry sets, the broadcast and file writes are kept; reads and other log entries are
  // ignored.
  for (const auto& e : fake_.log) {
    if (e.rfind("set ", 0) == 0 || e == "broadcast" || e.rfind("write ", 0) == 0) effects.push_back(e);
  }
  // Guards the indexing below, which needs at least four effects.
  ASSERT_GE(effects.size(), 4u);
  EXPECT_EQ(effects[0], "set HKCU JAVA_HOME");
  EXPECT_EQ(effects[1], "set HKCU Path");
  EXPECT_EQ(effects[2], "broadcast");
  EXPECT_EQ(effects[3].rfind("write ", 0), 0u);
}

// A switch reads config.json before it writes anything, and records the
// alias as current by a load and a save of its own once the environment was
// changed: what another program saved while the switch waited for the
// broadcast stays, and an alias removed meanwhile fails the recording. A
// switch that stops before the environment changed, or while changing it,
// saves nothing.
TEST_F(EnvironmentTest, SwitchRecordsCurrentByItsOwnLoadAndSave) {
  fake_.add_jdk("C:\\jdk17");
  fake_.add_jdk("C:\\jdk21");
  Config config;
  config.current = "java17";
  config.versions["java17"] = JdkEntry{"C:\\jdk17", std::nullopt, std::nullopt};
  config.versions["java21"] = JdkEntry{"C:\\jdk21", "21.0.2", "Eclipse Adoptium"};
  testing::write_config(config);
  set_user("Path", "C:\\A", platform::kRegExpandSz);
  // Counts file writes that name config.json, so writes of other files do not count as saves.
  auto config_writes = [&] {
    int n = 0;
    for (const auto& e : fake_.log) n += e.rfind("write ", 0) == 0 && e.find("config.json") != std::string::npos;
    return n;
  };

  // Another program adds an entry and changes one while the windows answer.
  const JdkEntry late{"C:\\late", std::nullopt, std::nullopt};
  const JdkEntry refreshed{"C:\\jdk21", "21.0.3", "Eclipse Adoptium"};
  // on_broadcast runs during the fake's broadcast, after the registry writes and before the switch
  // records current, so these changes land between the switch's two loads.
  fake_.on_broadcast = [&] {
    ASSERT_TRUE(add_entry("late", late).has_value());
    ASSERT_TRUE(upsert_entry("java21", refreshed).has_value());
  };
  fake_.reads.clear();
  fake_.log.clear();
  auto r = switch_to_alias("java21");
  ASSERT_TRUE(r.has_value()) << error_message(r.error());
  EXPECT_EQ(r->warning, kWarning);
  // The returned entry is the refreshed one: the switch reports the entry as read by its own
  // second load.
  EXPECT_EQ(r->entry, refreshed);
  auto after = load_config();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->current, "java21");
  EXPECT_EQ(after->versions.at("late"), late);
  EXPECT_EQ(after->versions.at("java21"), refreshed);
  // java17, java21 and late: the recording save kept what the other writer added.
  EXPECT_EQ(after->versions.size(), 3u);

  // The alias is removed meanwhile: the environment is switched, but current
  // cannot be recorded.
  fake_.on_broadcast = [&] { ASSERT_TRUE(remove_entry("java17").has_value()); };
  r = switch_to_alias("java17");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(error_message(r.error()), "Alias not found: 'java17'");
  EXPECT_EQ(user("JAVA_HOME"), "C:\\jdk17");
  EXPECT_EQ(saved_current(), "java21");
  fake_.on_broadcast = nullptr;

  // Stopped before anything was written, and by a user environment that
  // cannot be written: the file is read once and not saved.
  for (const char* alias : {"missing", "java21"}) {
    SCOPED_TRACE(alias);
    // Only the second pass makes the user Path a REG_MULTI_SZ list; "missing" fails earlier, at
    // the alias lookup.
    if (std::string(alias) == "java21") {
      fake_.set_reg(RegRoot::CurrentUser, kUserKey, "Path", platform::kRegMultiSz, platform::reg_string_data(u"C:\\A"));
    }
    fake_.reads.clear();
    fake_.log.clear();
    ASSERT_FALSE(switch_to_alias(alias).has_value());
    EXPECT_EQ(fake_.reads.size(), 1u);
    EXPECT_EQ(config_writes(), 0);
    EXPECT_EQ(saved_current(), "java21");
  }
}

// Elevated: user then machine, JAVA_HOME before Path in each, then one broadcast. The machine's
// "C:\JDK17\bin" is dropped regardless of case, and its REG_SZ type is kept.
TEST_F(EnvironmentTest, SwitchElevatedWritesBothEnvironments) {
  fake_.admin = true;
  fake_.add_jdk("C:\\jdk17");
  fake_.add_jdk("C:\\jdk21");
  configure({{"java17", "C:\\jdk17"}, {"java21", "C:\\jdk21"}});
  set_system("Path", "C:\\Windows;C:\\JDK17\\bin", platform::kRegSz);
  fake_.log.clear();

  auto r = use_alias("java17");
  ASSERT_TRUE(r.has_value());
  // No warning when the machine environment was written as well.
  EXPECT_EQ(*r, std::nullopt);
  EXPECT_EQ(user("Path"), "C:\\jdk17\\bin");
  EXPECT_EQ(system("JAVA_HOME"), "C:\\jdk17");
  EXPECT_EQ(system("Path"), "C:\\jdk17\\bin;C:\\Windows");
  EXPECT_EQ(fake_.get_reg(RegRoot::LocalMachine, kSystemKey, "Path")->type, platform::kRegSz);
  std::vector<std::string> sets;
  for (const auto& e : fake_.log)
    if (e.rfind("set ", 0) == 0 || e == "broadcast") sets.push_back(e);
  EXPECT_EQ(sets, (std::vector<std::string>{"set HKCU JAVA_HOME", "set HKCU Path", "set HKLM JAVA_HOME",
                                            "set HKLM Path", "broadcast"}));
  EXPECT_EQ(saved_current(), "java17");
}

// Both Paths are read and checked before anything is written. A user Path
// that cannot be rewritten stops the switch with every value as it was; a
// machine Path that cannot be rewritten leaves the whole machine environment
// as it was and becomes the switch warning.
TEST_F(EnvironmentTest, SwitchChecksBothPathsBeforeWriting) {
  fake_.admin = true;
  fake_.add_jdk("C:\\jdk21");
  configure({{"java21", "C:\\jdk21"}}, "java21");
  // Two strings back to back form REG_MULTI_SZ data, which the rewrite refuses as not one text.
  const std::string list = platform::reg_string_data(u"C:\\m1") + platform::reg_string_data(u"C:\\m2");
  set_user("JAVA_HOME", "C:\\old", platform::kRegExpandSz);
  set_system("JAVA_HOME", "C:\\machine-old");

  // The user Path is a list of texts: nothing at all is written.
  fake_.set_reg(RegRoot::CurrentUser, kUserKey, "Path", platform::kRegMultiSz, list);
  set_system("Path", "C:\\Windows", platform::kRegExpandSz);
  fake_.log.clear();
  auto r = use_alias("java21");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(error_message(r.error()), "Registry error: Cannot read Path: the value Path has type 7, not a string type");
  for (const auto& e : fake_.log) EXPECT_NE(e.rfind("set ", 0), 0u) << e;
  EXPECT_EQ(fake_.broadcasts, 0);
  EXPECT_EQ(user("JAVA_HOME"), "C:\\old");
  EXPECT_EQ(fake_.get_reg(RegRoot::CurrentUser, kUserKey, "Path")->data, list);
  EXPECT_EQ(system("JAVA_HOME"), "C:\\machine-old");
  EXPECT_EQ(system("Path"), "C:\\Windows");

  // The machine Path is a list: the user environment is switched, the machine
  // environment is left whole, and the switch warns.
  set_user("Path", "C:\\A", platform::kRegExpandSz);
  // The user Path is a plain text again, so only the machine side fails, and the switch ends with
  // the warning.
  fake_.set_reg(RegRoot::LocalMachine, kSystemKey, "Path", platform::kRegMultiSz, list);
  r = use_alias("java21");
  ASSERT_TRUE(r.has_value()) << error_message(r.error());
  EXPECT_EQ(*r, kWarning);
  EXPECT_EQ(user("JAVA_HOME"), "C:\\jdk21");
  EXPECT_EQ(user("Path"), "C:\\jdk21\\bin;C:\\A");
  EXPECT_EQ(system("JAVA_HOME"), "C:\\machine-old");
  EXPECT_EQ(fake_.get_reg(RegRoot::LocalMachine, kSystemKey, "Path")->data, list);
  EXPECT_EQ(fake_.broadcasts, 1);
}

// A Path that cannot be written after JAVA_HOME was puts JAVA_HOME back as it
// was (value and type, or no value at all): the user's environment stops the
// switch whole, the machine's becomes the warning.
TEST_F(EnvironmentTest, PathWriteFailurePutsJavaHomeBack) {
  // fail_reg_sets names the one registry set the fake refuses; each row makes a different Path
  // write fail, with or without a prior JAVA_HOME.
  struct Case {
    const char* failing;  // the Path whose write fails
    bool had_java_home;
  } cases[] = {{"HKCU path", true}, {"HKCU path", false}, {"HKLM path", true}, {"HKLM path", false}};
  fake_.admin = true;
  fake_.add_jdk("C:\\jdk21");
  configure({{"java21", "C:\\jdk21"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + (c.had_java_home ? ", JAVA_HOME set" : ", no JAVA_HOME"));
    const bool user_fails = std::string(c.failing) == "HKCU path";
    fake_.set_reg_text(RegRoot::CurrentUser, kUserKey, "Path", "C:\\A", platform::kRegExpandSz);
    fake_.set_reg_text(RegRoot::LocalMachine, kSystemKey, "Path", "C:\\Windows", platform::kRegExpandSz);
    // Both environments get either an expandable JAVA_HOME under a differently cased name, or no
    // value at all, undoing whatever the previous row left.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      const char* key = root == RegRoot::CurrentUser ? kUserKey : kSystemKey;
      if (c.had_java_home) {
        fake_.set_reg_text(root, key, "Java_Home", "%OLD%\\jdk", platform::kRegExpandSz);
      } else if (auto k = fake_.open_key(root, key, platform::kKeyWrite)) {
        ASSERT_TRUE((*k)->delete_value("JAVA_HOME"));
      }
    }
    fake_.fail_reg_sets = {c.failing};
    // Reset so each row counts only its own broadcast.
    fake_.broadcasts = 0;

    auto r = use_alias("java21");
    const RegRoot failed_root = user_fails ? RegRoot::CurrentUser : RegRoot::LocalMachine;
    const char* failed_key = user_fails ? kUserKey : kSystemKey;
    auto java_home = fake_.get_reg(failed_root, failed_key, "JAVA_HOME");
    // Either way the failed side's JAVA_HOME is back as before: the same text and REG_EXPAND_SZ
    // type, or still absent.
    if (c.had_java_home) {
      ASSERT_TRUE(java_home.has_value());
      EXPECT_EQ(java_home->type, platform::kRegExpandSz);
      EXPECT_EQ(fake_.get_reg_text(failed_root, failed_key, "JAVA_HOME"), "%OLD%\\jdk");
    } else {
      EXPECT_EQ(java_home, std::nullopt);
    }
    if (user_fails) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().kind(), CoreError::Kind::Registry);
      EXPECT_EQ(user("Path"), "C:\\A");
      EXPECT_EQ(system("Path"), "C:\\Windows");
      EXPECT_EQ(fake_.broadcasts, 0);
      EXPECT_EQ(saved_current(), std::nullopt);
    } else {
      ASSERT_TRUE(r.has_value()) << error_message(r.error());
      EXPECT_EQ(*r, kWarning);
      EXPECT_EQ(user("JAVA_HOME"), "C:\\jdk21");
      EXPECT_EQ(user("Path"), "C:\\jdk21\\bin;C:\\A");
      EXPECT_EQ(system("Path"), "C:\\Windows");
      EXPECT_EQ(fake_.broadcasts, 1);
    }
    // The machine rows succeed and save java21 as current; resetting keeps the user rows' check
    // for no current alias meaningful.
    configure({{"java21", "C:\\jdk21"}});
  }
}

TEST_F(EnvironmentTest, RefusedSwitchesTouchNothing) {
  fake_.add_jdk("C:\\jdk17");
  fake_.add_jdk("C:\\odd;name\\jdk");
  fake_.add_jdk("C:\\jdks\\p%PATH%x");
  // The JDK check passes, as on the system, which reads a path only up to a NUL.
  const std::string nul = std::string("C:\\jdks\\jdk17") + '\0' + "x";
  fake_.add_jdk(nul);
  fake_.admin = true;
  configure({{"java17", "C:\\jdk17"},
             {"gone", "C:\\deleted\\jdk"},
             {"odd", "C:\\odd;name\\jdk"},
             {"pct", "C:\\jdks\\p%PATH%x"},
             {"nul", nul},
             {"rel", "."},
             {"up", "..\\jdk17"}},
            "java17");
  ASSERT_NE(fake_.file_content(*config_path())->find("\"C:\\\\jdks\\\\jdk17\\u0000x\""), std::string::npos);
  // Relative entries resolve to an existing JDK from here, yet they are still refused because they
  // are not absolute.
  fake_.cwd = "C:\\jdk17";  // where the hand-edited relative entries lead
  set_user("Path", "C:\\A", platform::kRegExpandSz);
  set_user("JAVA_HOME", "C:\\jdk17");

  struct Case {
    const char* alias;
    CoreError::Kind kind;
    std::string message;
  };
  // "Java17" differs from a configured alias only in case and is not found, so alias lookup is
  // case-sensitive. Each refusal must come before any write, broadcast or save.
  const Case cases[] = {
      {"missing", CoreError::Kind::AliasNotFound, "Alias not found: 'missing'"},
      {"Java17", CoreError::Kind::AliasNotFound, "Alias not found: 'Java17'"},
      {"gone", CoreError::Kind::InvalidJdkPath, "Invalid JDK path: Path does not exist: C:\\deleted\\jdk"},
      {"odd", CoreError::Kind::InvalidJdkPath,
       "Invalid JDK path: Folder contains ';', which separates Path entries: C:\\odd;name\\jdk"},
      {"pct", CoreError::Kind::InvalidJdkPath,
       "Invalid JDK path: Folder contains '%', which Windows expands in Path as a variable reference: "
       "C:\\jdks\\p%PATH%x"},
      {"nul", CoreError::Kind::InvalidJdkPath,
       "Invalid JDK path: Folder contains the control character U+0000, which Path cannot hold: C:\\jdks\\jdk17\\x00x"},
      {"rel", CoreError::Kind::InvalidJdkPath, "Invalid JDK path: Path is not absolute: ."},
      {"up", CoreError::Kind::InvalidJdkPath, "Invalid JDK path: Path is not absolute: ..\\jdk17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    fake_.log.clear();
    auto r = use_alias(c.alias);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_EQ(error_message(r.error()), c.message);
    for (const auto& e : fake_.log) EXPECT_NE(e.rfind("set ", 0), 0u) << e;
    EXPECT_EQ(fake_.broadcasts, 0);
    EXPECT_EQ(user("Path"), "C:\\A");
    EXPECT_EQ(user("JAVA_HOME"), "C:\\jdk17");
    EXPECT_EQ(saved_current(), "java17");
  }
}

// A bare fake has no environment keys. The user open fails as not found, with the HKCU prefix. The
// machine open fails with an administrator hint and no "Registry error: " text in its payload.
TEST(EnvironmentKeys, OpenFailuresCarryTheirPrefixes) {
  FakePlatform bare;  // neither environment key exists
  platform::ScopedPlatform scoped(bare);
  auto u = open_user_environment(false);
  ASSERT_FALSE(u.has_value());
  EXPECT_EQ(error_message(u.error()),
            "Registry error: Cannot open HKCU\\Environment: " + bare.describe_os_error(platform::kErrorFileNotFound));
  auto s = open_system_environment(false);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().payload(), "Cannot open HKLM system environment (run as administrator?): " +
                                     bare.describe_os_error(platform::kErrorFileNotFound));
  // A missing user key reads as no JAVA_HOME rather than an error.
  EXPECT_EQ(read_user_java_home(), std::nullopt);
  // Writing the machine key while not elevated is refused with access denied.
  auto w = open_system_environment(true);
  ASSERT_FALSE(w.has_value());
  EXPECT_EQ(w.error().payload(), "Cannot open HKLM system environment (run as administrator?): " +
                                     bare.describe_os_error(platform::kErrorAccessDenied));
}

// ---------------------------------------------------------------- env_status

TEST_F(EnvironmentTest, StatusReportsWhatItFinds) {
  // The status reports what it finds as it finds it. A current alias missing from the versions
  // stays as stored. A JAVA_HOME with a trailing backslash still counts as valid. where's first
  // line is trimmed. The version text comes from java.exe's stderr, its trailing newline removed.
  fake_.add_jdk("C:\\jdk17");
  configure({{"java17", "C:\\jdk17"}}, "gone-alias");
  set_user("JAVA_HOME", "C:\\jdk17\\");
  fake_.admin = true;
  fake_.add_file("C:\\Program Files\\Java\\bin\\java.exe");
  fake_.where_output =
      platform::ProcessOutput{0, "  C:\\Program Files\\Java\\bin\\java.exe \r\nC:\\other\\java.exe\r\n", ""};
  // The fake's program outputs are keyed by FakePlatform::norm of the program path, so the key
  // must go through the same function.
  fake_.program_outputs[FakePlatform::norm("C:\\Program Files\\Java\\bin\\java.exe")] =
      platform::ProcessOutput{0, "", "openjdk version \"17\"\n"};

  auto s = env_status();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->java_home, "C:\\jdk17\\");
  EXPECT_TRUE(s->java_home_valid);
  EXPECT_EQ(s->current_alias, "gone-alias");
  EXPECT_EQ(s->java_in_path, "C:\\Program Files\\Java\\bin\\java.exe");
  EXPECT_EQ(s->java_version_output, "openjdk version \"17\"");
  EXPECT_TRUE(s->is_elevated);
}

// With nothing set and where failing, every field keeps its default; a JAVA_HOME pointing at no
// folder is then reported but marked invalid.
TEST_F(EnvironmentTest, StatusWithNothingSet) {
  fake_.where_output = platform::ProcessOutput{1, "", "INFO: Could not find files\r\n"};
  auto s = env_status();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s, EnvStatus{});

  set_user("JAVA_HOME", "C:\\nowhere");
  s = env_status();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->java_home, "C:\\nowhere");
  EXPECT_FALSE(s->java_home_valid);
}

TEST_F(EnvironmentTest, StatusFailsOnlyWhenTheConfigCannotBeRead) {
  // With no app-data folder the configuration cannot be located, and that is the failure
  // env_status reports, with kind Config.
  fake_.app_data.reset();
  auto s = env_status();
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind(), CoreError::Kind::Config);
}

}  // namespace
}  // namespace tarnix
