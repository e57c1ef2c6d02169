// Switching against the real registry of a throwaway Wine prefix, checked
// with the system's own `reg query`.
//
// It rewrites the machine's and the user's environment, so it runs only when
// run_in_fresh_prefix.sh says the prefix is a throwaway one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/java/config_store.h"
#include "core/java/environment.h"
#include "core/platform/platform.h"
#include "core/platform/win32/win32_platform.h"
#include "core/text/case.h"
#include "core/text/split.h"
#include "tests/support/config_file.h"

namespace tarnix {
namespace {

namespace fs = std::filesystem;

// The machine environment key, relative to HKEY_LOCAL_MACHINE for the Win32 calls; kUserReg and
// kSystemReg name the same two keys with their root, in the form reg.exe takes on its command
// line.
const wchar_t* const kSystemKeyW = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char* const kUserReg = "HKCU\\Environment";
const char* const kSystemReg = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// One registry value as this file's helpers read it; a failed read leaves the defaults (REG_NONE,
// no text, not present), so two absent values compare equal and an absent one differs from any
// stored one.
struct RawValue {
  DWORD type = REG_NONE;
  std::wstring text;
  bool present = false;
  friend bool operator==(const RawValue&, const RawValue&) = default;
  // gtest calls this to print a RawValue when an EXPECT_EQ on two of them fails.
  friend void PrintTo(const RawValue& v, std::ostream* os) {
    *os << (v.present ? "type " + std::to_string(v.type) + " \"" + platform::from_wide(v.text) + "\"" : "(absent)");
  }
};

// Reads in two calls: the first, with no buffer, only reports the size in bytes, and the second
// fills a buffer of that size; RRF_NOEXPAND keeps %VAR% references as stored.
RawValue get_raw(HKEY root, const wchar_t* key, const wchar_t* name) {
  RawValue v;
  DWORD size = 0;
  if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &v.type, nullptr, &size) != ERROR_SUCCESS) return {};
  // One unit beyond the reported size, so an odd byte count still fits: a size of 10 bytes gives 6
  // wchar_t.
  std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1);
  if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &v.type, buf.data(), &size) != ERROR_SUCCESS) return {};
  v.present = true;
  // size now holds the bytes the second call wrote; the stored terminator and any further NULs are
  // dropped, so "C:\A" stored as 5 units comes back as 4.
  v.text.assign(buf.data(), size / sizeof(wchar_t));
  while (!v.text.empty() && v.text.back() == L'\0') v.text.pop_back();
  return v;
}

// Opens the key with KEY_SET_VALUE only, so the key must already exist; the bytes are stored
// unchanged, of any type.
void set_bytes(HKEY root, const wchar_t* key, const wchar_t* name, DWORD type, const void* data, std::size_t size) {
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)), ERROR_SUCCESS);
  RegCloseKey(k);
}

// The size counts the terminating NUL: "C:\A" is 4 units, so 5 units or 10 bytes are stored.
void set_raw(HKEY root, const wchar_t* key, const wchar_t* name, DWORD type, const std::wstring& text) {
  set_bytes(root, key, name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// A value's type and data bytes exactly as stored; type REG_NONE and no bytes
// when there is none.
std::pair<DWORD, std::string> get_bytes(HKEY root, const wchar_t* key, const wchar_t* name) {
  // Same two-call read as get_raw, but the bytes are kept whole, terminators included, so
  // comparing a before and an after snapshot catches any change of type or data.
  DWORD type = REG_NONE, size = 0;
  if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::string data(size, '\0');
  if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size) != ERROR_SUCCESS) return {};
  // Trims to the byte count the second call reported.
  data.resize(size);
  return {type, data};
}

// Does nothing when the key cannot be opened and ignores the outcome of the deletion, so TearDown
// can call it for values that are not there.
void delete_raw(HKEY root, const wchar_t* key, const wchar_t* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, name);
  RegCloseKey(k);
}

// One value as `reg query KEY /v NAME` shows it: (type, data).
std::pair<std::string, std::string> reg_query(const std::string& key, const std::string& name) {
  // A failed launch or a nonzero exit of reg.exe, as when the value does not exist, gives an empty
  // pair.
  auto out = platform::native().run_process("C:\\windows\\system32\\reg.exe", {"query", key, "/v", name});
  if (!out || out->exit_code != 0) return {};
  // A result line looks like "    JAVA_HOME    REG_SZ    C:\jdk21": trimmed, its name matched and
  // skipped, the type runs to the next space and the data starts at the next non-space, keeping
  // inner spaces such as those of "C:\Foreign Tools".
  for (std::string_view line : text::lines(out->out)) {
    std::string_view rest = text::trim(line);
    const std::string lower_name = text::to_lower(name);
    // Compared without regard to case, so a name stored in another spelling still matches; the
    // header line naming the key does not match and is skipped.
    if (text::to_lower(rest.substr(0, name.size())) != lower_name) continue;
    rest.remove_prefix(name.size());
    const auto type_at = rest.find_first_not_of(' ');
    if (type_at == std::string_view::npos) continue;
    rest.remove_prefix(type_at);
    const auto type_end = rest.find(' ');
    std::string type(rest.substr(0, type_end));
    std::string data;
    // A line with nothing after the type gives empty data.
    if (type_end != std::string_view::npos) data = std::string(rest.substr(rest.find_first_not_of(' ', type_end)));
    return {type, data};
  }
  return {};
}

// Builds two fake JDK folders once per suite, each with empty java.exe and javac.exe, and writes a
// fresh configuration before each test, so every switch starts with no current alias.
class WineSwitchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the variable root_ stays empty, so TearDownTestSuite removes nothing and each test
    // skips in SetUp.
    if (!std::getenv("TARNIX_THROWAWAY_REGISTRY")) return;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    root_ = fs::path(tmp) / L"tarnix-wine-switch";
    // Removes whatever an earlier run left before the folders are made again.
    fs::remove_all(root_);
    for (const char* name : {"jdk17", "jdk21"}) {
      fs::create_directories(root_ / name / "bin");
      std::ofstream(root_ / name / "bin" / "java.exe") << "";
      std::ofstream(root_ / name / "bin" / "javac.exe") << "";
    }
    // Taken once, before any test changes it, so every TearDown restores this same original.
    system_path_ = get_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path");
  }
  static void TearDownTestSuite() {
    if (!root_.empty()) fs::remove_all(root_);
  }

  void SetUp() override {
    if (!std::getenv("TARNIX_THROWAWAY_REGISTRY")) {
      GTEST_SKIP() << "rewrites the machine environment: run through run_in_fresh_prefix.sh";
    }
    Config config;
    config.versions["java17"] = JdkEntry{dir("jdk17"), std::nullopt, std::nullopt};
    config.versions["java21"] = JdkEntry{dir("jdk21"), std::nullopt, std::nullopt};
    // Points at a folder that is never created; SwitchToDeletedFolderTouchesNothing relies on it.
    config.versions["gone"] = JdkEntry{dir("deleted"), std::nullopt, std::nullopt};
    testing::write_config(config);
  }
  void TearDown() override {
    // Later processes of the prefix copy these values: leave them as found.
    if (!std::getenv("TARNIX_THROWAWAY_REGISTRY")) return;
    // Only the machine Path is restored; the two JAVA_HOME values and the user Path are deleted,
    // so the next test finds none of them unless it sets them.
    if (system_path_.present) set_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path", system_path_.type, system_path_.text);
    delete_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"JAVA_HOME");
    delete_raw(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME");
    delete_raw(HKEY_CURRENT_USER, L"Environment", L"Path");
  }

  // The folder's absolute path as UTF-8, the form the configuration and the expected texts use.
  static std::string dir(const char* name) { return platform::from_wide((root_ / name).wstring()); }

  static inline fs::path root_;
  static inline RawValue system_path_;
};

// The user Path holds jdk17\bin among foreign entries; after the switch jdk21\bin comes first,
// jdk17\bin is gone and the other entries keep their order and their unexpanded references.
TEST_F(WineSwitchTest, SwitchWritesBothKeysWithTheRightTypes) {
  const std::string jdk17_bin = dir("jdk17") + "\\bin";
  const std::string jdk21 = dir("jdk21");
  const std::string user_path = "%USERPROFILE%\\bin;" + jdk17_bin + ";C:\\Foreign Tools;%JAVA_HOME%\\bin;C:\\Z";
  set_raw(HKEY_CURRENT_USER, L"Environment", L"Path", REG_EXPAND_SZ, platform::to_wide(user_path));
  set_raw(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME", REG_EXPAND_SZ, L"%ProgramFiles%\\Java\\old");
  ASSERT_TRUE(system_path_.present);
  const std::string machine_path = platform::from_wide(system_path_.text);
  // Appends jdk17\bin to the machine Path, so the check below finds jdk21\bin in front of the
  // original text with the appended entry removed.
  set_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path", REG_EXPAND_SZ, platform::to_wide(machine_path + ";" + jdk17_bin));

  auto r = use_alias("java21");
  ASSERT_TRUE(r.has_value()) << error_message(r.error());
  // The result holds an optional warning; none means no warning was given.
  EXPECT_EQ(*r, std::nullopt);  // Wine runs as an Administrator: both keys written

  using Pair = std::pair<std::string, std::string>;
  // JAVA_HOME is written as REG_SZ even though the old user value was REG_EXPAND_SZ.
  EXPECT_EQ(reg_query(kUserReg, "JAVA_HOME"), (Pair{"REG_SZ", jdk21}));
  EXPECT_EQ(reg_query(kUserReg, "Path"),
            (Pair{"REG_EXPAND_SZ", jdk21 + "\\bin;%USERPROFILE%\\bin;C:\\Foreign Tools;%JAVA_HOME%\\bin;C:\\Z"}));
  EXPECT_EQ(reg_query(kSystemReg, "JAVA_HOME"), (Pair{"REG_SZ", jdk21}));
  EXPECT_EQ(reg_query(kSystemReg, "Path"), (Pair{"REG_EXPAND_SZ", jdk21 + "\\bin;" + machine_path}));
  EXPECT_EQ(load_config()->current, "java21");
}

// An existing REG_SZ Path keeps its type; a Path that is missing is created as REG_EXPAND_SZ
// holding only the new bin folder.
TEST_F(WineSwitchTest, PlainPathStaysPlainAndMissingPathIsCreatedExpandable) {
  set_raw(HKEY_CURRENT_USER, L"Environment", L"Path", REG_SZ, L"C:\\Plain");
  ASSERT_TRUE(use_alias("java17").has_value());
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(reg_query(kUserReg, "Path"), (Pair{"REG_SZ", dir("jdk17") + "\\bin;C:\\Plain"}));

  delete_raw(HKEY_CURRENT_USER, L"Environment", L"Path");
  ASSERT_TRUE(use_alias("java21").has_value());
  EXPECT_EQ(reg_query(kUserReg, "Path"), (Pair{"REG_EXPAND_SZ", dir("jdk21") + "\\bin"}));
}

TEST_F(WineSwitchTest, LongPathSurvivesWhole) {
  std::wstring path;
  // Builds more than 32K units of entries, each with an unexpanded %VAR%; pop_back drops the last
  // ';'.
  for (int i = 0; path.size() < 32 * 1024; ++i) path += L"C:\\Tools\\package-" + std::to_wstring(i) + L"\\%VAR%\\bin;";
  path.pop_back();
  set_raw(HKEY_CURRENT_USER, L"Environment", L"Path", REG_EXPAND_SZ, path);
  ASSERT_TRUE(use_alias("java21").has_value());
  const RawValue after = get_raw(HKEY_CURRENT_USER, L"Environment", L"Path");
  EXPECT_EQ(after.type, static_cast<DWORD>(REG_EXPAND_SZ));
  // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints two lengths instead of both long texts.
  EXPECT_TRUE(after.text == platform::to_wide(dir("jdk21") + "\\bin;") + path)
      << "length " << after.text.size() << " instead of " << path.size() + dir("jdk21").size() + 5;
}

TEST_F(WineSwitchTest, SwitchToDeletedFolderTouchesNothing) {
  set_raw(HKEY_CURRENT_USER, L"Environment", L"Path", REG_EXPAND_SZ, L"C:\\A;%X%\\bin");
  set_raw(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME", REG_EXPAND_SZ, L"C:\\old");
  // Snapshots of all four values, taken after the setup above, so the comparisons below prove the
  // failed switch wrote nothing.
  const RawValue user_path = get_raw(HKEY_CURRENT_USER, L"Environment", L"Path");
  const RawValue user_home = get_raw(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME");
  const RawValue machine_path = get_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path");
  const RawValue machine_home = get_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"JAVA_HOME");

  auto r = use_alias("gone");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(error_message(r.error()), "Invalid JDK path: Path does not exist: " + dir("deleted"));
  EXPECT_EQ(get_raw(HKEY_CURRENT_USER, L"Environment", L"Path"), user_path);
  EXPECT_EQ(get_raw(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME"), user_home);
  EXPECT_EQ(get_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path"), machine_path);
  EXPECT_EQ(get_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"JAVA_HOME"), machine_home);
  EXPECT_EQ(load_config()->current, std::nullopt);
}

// A user Path that is not one text is left exactly as it is, and the switch
// fails before it has written anything: JAVA_HOME keeps its value too.
TEST_F(WineSwitchTest, PathThatIsNotOneTextStopsTheSwitchBeforeAnyWrite) {
  const DWORD number = 7;
  // sizeof counts the literal's own NUL: 5 units, NUL, 5 units, NUL, NUL, 13 units or 26 bytes.
  const wchar_t list[] = L"C:\\m1\0C:\\m2\0";  // REG_MULTI_SZ: two texts, then the final NUL
  const struct {
    DWORD type;
    const void* data;
    std::size_t size;
  } cases[] = {
      {REG_DWORD, &number, sizeof number},
      {REG_MULTI_SZ, list, sizeof list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    set_bytes(HKEY_CURRENT_USER, L"Environment", L"Path", c.type, c.data, c.size);
    // Set again on each pass, so each case checks against a known value.
    set_raw(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME", REG_EXPAND_SZ, L"%ProgramFiles%\\Java\\old");
    const auto path_before = get_bytes(HKEY_CURRENT_USER, L"Environment", L"Path");
    const auto home_before = get_bytes(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME");
    const auto machine_home_before = get_bytes(HKEY_LOCAL_MACHINE, kSystemKeyW, L"JAVA_HOME");
    ASSERT_EQ(path_before.first, c.type);

    auto r = use_alias("java21");
    ASSERT_FALSE(r.has_value());
    // The number in the message is the raw type: 4 for REG_DWORD, 7 for REG_MULTI_SZ.
    EXPECT_EQ(error_message(r.error()), "Registry error: Cannot read Path: the value Path has type " +
                                            std::to_string(c.type) + ", not a string type");
    EXPECT_EQ(get_bytes(HKEY_CURRENT_USER, L"Environment", L"Path"), path_before);
    EXPECT_EQ(get_bytes(HKEY_CURRENT_USER, L"Environment", L"JAVA_HOME"), home_before);
    EXPECT_EQ(get_bytes(HKEY_LOCAL_MACHINE, kSystemKeyW, L"JAVA_HOME"), machine_home_before);
    EXPECT_EQ(load_config()->current, std::nullopt);
  }
}

// A machine Path that is not one text leaves the machine environment whole,
// its JAVA_HOME included; the user environment is switched and the switch
// warns.
TEST_F(WineSwitchTest, MachinePathThatIsNotOneTextBecomesTheWarning) {
  const wchar_t list[] = L"C:\\Windows\\system32\0C:\\Windows\0";
  // Stored with its two terminators, so the switch sees a list of texts rather than one text.
  set_bytes(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path", REG_MULTI_SZ, list, sizeof list);
  set_raw(HKEY_CURRENT_USER, L"Environment", L"Path", REG_EXPAND_SZ, L"C:\\A");
  const auto machine_path = get_bytes(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path");

  auto r = use_alias("java21");
  ASSERT_TRUE(r.has_value()) << error_message(r.error());
  ASSERT_TRUE(*r);
  EXPECT_EQ(**r, system_update_warning());
  EXPECT_EQ(get_bytes(HKEY_LOCAL_MACHINE, kSystemKeyW, L"Path"), machine_path);
  // The switch wrote no machine JAVA_HOME, even though it was allowed to write the machine key.
  EXPECT_FALSE(get_raw(HKEY_LOCAL_MACHINE, kSystemKeyW, L"JAVA_HOME").present);
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(reg_query(kUserReg, "JAVA_HOME"), (Pair{"REG_SZ", dir("jdk21")}));
  EXPECT_EQ(reg_query(kUserReg, "Path"), (Pair{"REG_EXPAND_SZ", dir("jdk21") + "\\bin;C:\\A"}));
  EXPECT_EQ(load_config()->current, "java21");
}

// An entry that is not valid UTF-16 (an unpaired surrogate, as a .reg file
// can import) is not Tarnix's: it comes back unit for unit.
TEST_F(WineSwitchTest, ForeignEntryWithAnUnpairedSurrogateKeepsItsUnits) {
  // A lone high surrogate followed by 'x'; after the switch the entry stays in place after
  // jdk21\bin, while jdk17\bin is removed.
  const std::wstring bad = std::wstring(L"C:\\bad\\") + wchar_t(0xD800) + L"x";
  const std::wstring jdk17_bin = platform::to_wide(dir("jdk17") + "\\bin");
  set_raw(HKEY_CURRENT_USER, L"Environment", L"Path", REG_EXPAND_SZ, bad + L";" + jdk17_bin + L";C:\\Z");

  ASSERT_TRUE(use_alias("java21").has_value());
  const RawValue after = get_raw(HKEY_CURRENT_USER, L"Environment", L"Path");
  EXPECT_EQ(after.type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_TRUE(after.text == platform::to_wide(dir("jdk21") + "\\bin;") + bad + L";C:\\Z")
      << platform::from_wide(after.text);
}

}  // namespace
}  // namespace tarnix
