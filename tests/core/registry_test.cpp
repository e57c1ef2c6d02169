// The native platform's registry: the JSON-file stand-in on Linux, the real
// registry (under Wine) on Windows. Each test works in a key of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "core/text/utf.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#endif

namespace tarnix {
namespace {

using platform::RegRoot;

std::string utf16z(std::string_view s) { return platform::reg_string_data(text::utf8_to_utf16_lossy(s)); }

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = "Software\\TarnixRegistryTest" + std::to_string(counter_++);
#ifdef _WIN32
    key_.push_back('-');
    key_.append(std::to_string(GetCurrentProcessId()));
    create_key(key_);
#else
    dir_ = std::filesystem::temp_directory_path() / ("tarnix-registry-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "registry.json").string();
    ::setenv("TARNIX_REGISTRY_FILE", file_.c_str(), 1);
    create_key(key_);
#endif
  }
  void TearDown() override {
#ifdef _WIN32
    RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(key_.begin(), key_.end()).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, std::wstring(key_.begin(), key_.end()).c_str());
#else
    ::unsetenv("TARNIX_REGISTRY_FILE");
    std::filesystem::remove_all(dir_);
#endif
  }

  // Creates a key below HKCU, outside the platform interface (which opens
  // keys but never creates them).
  void create_key(const std::string& path) {
#ifdef _WIN32
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
#else
    // The stand-in's file: {"keys": {"HKCU\\...": {values}}}.
    std::string doc = "{\"keys\": {";
    for (std::size_t i = 0; i < posix_keys_.size(); ++i) doc += "\"" + posix_keys_[i] + "\": {}, ";
    posix_keys_.push_back("HKCU\\\\" + replace_all(path, "\\", "\\\\"));
    doc += "\"" + posix_keys_.back() + "\": {}}}";
    std::ofstream(file_) << doc;
#endif
  }

  static std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
  }

  std::unique_ptr<platform::RegKey> open(std::uint32_t access, const std::string& sub = {}) {
    auto k = platform::native().open_key(RegRoot::CurrentUser, sub.empty() ? key_ : key_ + "\\" + sub, access);
    EXPECT_TRUE(k.has_value()) << (k ? "" : k.error().description);
    return k ? std::move(*k) : nullptr;
  }

  static inline int counter_ = 0;
  std::string key_;
#ifndef _WIN32
  std::filesystem::path dir_;
  std::string file_;
  std::vector<std::string> posix_keys_;
#endif
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndNamesIgnoreCase) {
  auto key = open(platform::kKeyWrite);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_value("Path", platform::kRegExpandSz, utf16z("%SystemRoot%;C:\\A")).has_value());
  auto v = key->query_value("PATH");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, platform::kRegExpandSz);
  EXPECT_EQ(v->data, utf16z("%SystemRoot%;C:\\A"));

  ASSERT_TRUE(key->set_value("path", platform::kRegSz, utf16z("C:\\B")).has_value());
  // A second key sees what the first wrote.
  auto again = open(platform::kKeyRead);
  ASSERT_TRUE(again);
  v = again->query_value("Path");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, platform::kRegSz);
  EXPECT_EQ(v->data, utf16z("C:\\B"));

  // Bytes come back exactly as written, whatever they hold.
  const std::pair<std::uint32_t, std::string> raw[] = {
      {platform::kRegBinary, std::string("\x00\x01\xFF\x00", 4)},
      {platform::kRegSz, std::string("\x00\xD8"
                                     "a\0\0\0",
                                     6)},                          // unpaired surrogate
      {platform::kRegExpandSz, std::string("a\0\0\0b\0\0\0", 8)},  // NUL inside
      {platform::kRegSz, utf16z("J\xC3\xBCrgen \xE2\x80\x94 \xF0\x9F\x98\x80")},
  };
  for (const auto& [type, bytes] : raw) {
    ASSERT_TRUE(key->set_value("Blob", type, bytes).has_value());
    auto back = again->query_value("blob");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->type, type);
    EXPECT_EQ(back->data, bytes);
  }
}

TEST_F(RegistryTest, DeletedValuesAreGoneWhateverTheCaseOfTheirName) {
  auto key = open(platform::kKeyWrite);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_value("Java_Home", platform::kRegSz, utf16z("C:\\jdk")).has_value());
  ASSERT_TRUE(key->set_value("Other", platform::kRegSz, utf16z("kept")).has_value());
  ASSERT_TRUE(key->delete_value("JAVA_HOME").has_value());
  auto gone = open(platform::kKeyRead)->query_value("Java_Home");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().code, platform::kErrorFileNotFound);
  auto kept = open(platform::kKeyRead)->query_value("Other");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->data, utf16z("kept"));
  // A value that is not there: nothing to do.
  EXPECT_TRUE(key->delete_value("JAVA_HOME").has_value());
  // A key opened for reading deletes nothing.
  ASSERT_TRUE(key->set_value("JAVA_HOME", platform::kRegSz, utf16z("C:\\jdk")).has_value());
  auto denied = open(platform::kKeyRead)->delete_value("JAVA_HOME");
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(denied.error().code, platform::kErrorAccessDenied);
  EXPECT_TRUE(open(platform::kKeyRead)->query_value("JAVA_HOME").has_value());
}

TEST_F(RegistryTest, LongValuesAreReadWhole) {
  std::string text;
  for (int i = 0; text.size() < 40 * 1024; ++i) text += "C:\\Tools\\entry-" + std::to_string(i) + ";";
  auto key = open(platform::kKeyWrite);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_value("Path", platform::kRegExpandSz, utf16z(text)).has_value());
  auto v = open(platform::kKeyRead)->query_value("Path");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->data.size(), (text.size() + 1) * 2);
  EXPECT_EQ(v->data, utf16z(text));
}

TEST_F(RegistryTest, MissingValuesKeysAndReadOnlyKeys) {
  auto key = open(platform::kKeyRead);
  ASSERT_TRUE(key);
  auto v = key->query_value("NoSuchValue");
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().code, platform::kErrorFileNotFound);
  EXPECT_NE(v.error().description.find("(os error 2)"), std::string::npos) << v.error().description;

  auto set = key->set_value("X", platform::kRegSz, utf16z("x"));
  ASSERT_FALSE(set.has_value());
  EXPECT_EQ(set.error().code, platform::kErrorAccessDenied);

  auto missing = platform::native().open_key(RegRoot::CurrentUser, key_ + "\\Nope", platform::kKeyRead);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, platform::kErrorFileNotFound);
}

#ifndef _WIN32
// The stand-in's file is read as JSON: what a JSON library reads, this reads
// too (a byte-order mark, escapes, a value named twice keeping its last
// form), and a file that is not JSON, or holds a number no library can hold,
// makes every value unreadable.
TEST_F(RegistryTest, TheFileIsReadAsJson) {
  const std::string key_id = posix_keys_.back();
  struct Case {
    const char* label;
    std::string file;
    std::optional<std::string> path;  // the text of Path; none: the file cannot be read
  };
  const std::string values_begin = "{\"keys\": {\"" + key_id + "\": {";
  const Case cases[] = {
      {"plain", values_begin + R"("Path": {"type": 1, "text": "C:\\A;C:\\B"}}}})", "C:\\A;C:\\B"},
      {"byte-order mark", "\xEF\xBB\xBF" + values_begin + R"("Path": {"type": 1, "text": "C:\\A"}}}})", "C:\\A"},
      {"escapes", values_begin + R"("Path": {"type": 1, "text": "C:\\\u00e9\ud83d\ude00\"\/"}}}})",
       "C:\\\xC3\xA9\xF0\x9F\x98\x80\"/"},
      {"named twice",
       values_begin + R"("Path": {"type": 1, "text": "C:\\Old"}, "Path": {"type": 1, "text": "C:\\New"}}}})",
       "C:\\New"},
      {"other members kept aside",
       values_begin + R"("Path": {"type": 1, "text": "C:\\A", "note": [1, -2, 3.5e2, true, null]}}}})", "C:\\A"},
      {"not JSON", values_begin + R"("Path": {"type": 1, "text": "C:\\A"}}})", std::nullopt},
      {"number out of range", values_begin + R"("Path": {"type": 1e999, "text": "C:\\A"}}}})", std::nullopt},
      {"not UTF-8", values_begin + "\"Path\": {\"type\": 1, \"text\": \"C:\\\\\xFF\"}}}}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream(file_, std::ios::trunc | std::ios::binary) << c.file;
    auto key = platform::native().open_key(RegRoot::CurrentUser, key_, platform::kKeyRead);
    if (!c.path) {
      EXPECT_FALSE(key.has_value());
      continue;
    }
    ASSERT_TRUE(key.has_value()) << key.error().description;
    auto v = (*key)->query_value("Path");
    ASSERT_TRUE(v.has_value()) << v.error().description;
    EXPECT_EQ(v->data, utf16z(*c.path));
  }
}

TEST_F(RegistryTest, AnotherWritersChangeIsSeen) {
  enum class How { InPlace, Replaced };
  for (How how : {How::InPlace, How::Replaced}) {
    SCOPED_TRACE(how == How::InPlace ? "edited in place" : "replaced");
    auto key = open(platform::kKeyWrite);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->set_value("Path", platform::kRegSz, utf16z("C:\\Before")).has_value());
    auto v = key->query_value("Path");
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->data, utf16z("C:\\Before"));

    // Another program changes the value, keeping the size and the
    // modification time of the file.
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    std::stringstream content;
    content << std::ifstream(file_).rdbuf();
    const std::string changed = replace_all(content.str(), "C:\\\\Before", "C:\\\\Beyond");
    ASSERT_NE(changed, content.str());
    const std::string target = how == How::InPlace ? file_ : file_ + ".other";
    std::ofstream(target, std::ios::trunc) << changed;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    if (how == How::Replaced) std::filesystem::rename(target, file_);

    v = key->query_value("Path");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->data, utf16z("C:\\Beyond"));
  }
}

// A change never writes into the file a reader may have open: the new
// content goes to a file of its own, which then takes the file's name. A
// reader of the old file still reads it whole, and no temporary file stays.
TEST_F(RegistryTest, AChangeReplacesTheFileByARename) {
  auto key = open(platform::kKeyWrite);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_value("Path", platform::kRegSz, utf16z("C:\\Old")).has_value());
  std::stringstream before;
  before << std::ifstream(file_).rdbuf();
  std::ifstream reader(file_, std::ios::binary);  // opened before the change

  ASSERT_TRUE(key->set_value("Path", platform::kRegSz, utf16z("C:\\New")).has_value());
  std::stringstream still;
  still << reader.rdbuf();
  EXPECT_EQ(still.str(), before.str());
  std::stringstream after;
  after << std::ifstream(file_).rdbuf();
  EXPECT_NE(after.str().find("C:\\\\New"), std::string::npos) << after.str();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"registry.json"});
}

// A change replaces the file as every file is replaced: the temporary file
// that a killed run left is removed once it is old enough.
TEST_F(RegistryTest, LeftoversOfKilledRunsAreRemoved) {
  const auto leftover = dir_ / "registry.json.0123456789ab.tmp";
  std::ofstream(leftover) << "{";
  std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  auto key = open(platform::kKeyWrite);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_value("Path", platform::kRegSz, utf16z("C:\\A")).has_value());
  EXPECT_FALSE(std::filesystem::exists(leftover));
}
#endif

TEST_F(RegistryTest, SubkeysAreListed) {
  create_key(key_ + "\\JDK");
  create_key(key_ + "\\JDK\\17.0.2");
  create_key(key_ + "\\JDK\\21");
  auto key = open(platform::kKeyRead, "JDK");
  ASSERT_TRUE(key);
  auto names = key->subkeys();
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"17.0.2", "21"}));
  auto leaf = open(platform::kKeyRead, "JDK\\21");
  ASSERT_TRUE(leaf);
  EXPECT_TRUE(leaf->subkeys()->empty());
}

TEST_F(RegistryTest, EnvironmentKeysAndTheAdministratorCheck) {
  const char* system_key = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
  EXPECT_TRUE(platform::native().open_key(RegRoot::CurrentUser, "Environment", platform::kKeyRead).has_value());
  EXPECT_TRUE(platform::native().open_key(RegRoot::LocalMachine, system_key, platform::kKeyRead).has_value());
  const bool admin = platform::native().is_administrator();
#ifdef _WIN32
  EXPECT_TRUE(admin);  // Wine runs every program as an Administrator
#else
  EXPECT_EQ(admin, ::geteuid() == 0);
  // The machine key is writable only by root; otherwise access is denied.
  auto w = platform::native().open_key(RegRoot::LocalMachine, system_key, platform::kKeyWrite);
  EXPECT_EQ(w.has_value(), admin);
  if (!w) {
    EXPECT_EQ(w.error().code, platform::kErrorAccessDenied);
    EXPECT_EQ(w.error().description, "Access is denied. (os error 5)");
  } else {
    // Running as root: check the refusal in a child that gives root up.
    EXPECT_EXIT(
        {
          if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
          auto denied = platform::native().open_key(RegRoot::LocalMachine, system_key, platform::kKeyWrite);
          auto readable = platform::native().open_key(RegRoot::LocalMachine, system_key, platform::kKeyRead);
          const bool ok = !denied && denied.error().code == platform::kErrorAccessDenied && readable &&
                          !platform::native().is_administrator();
          std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
#endif
  platform::native().broadcast_environment_change();  // returns; its outcome is ignored
}

}  // namespace
}  // namespace tarnix
