// The real platform's file code and the configuration file on this machine
// (under Wine on the Windows build).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/java/config_reader.h"
#include "core/java/config_store.h"
#include "core/java/config_writer.h"
#include "core/platform/platform.h"

#ifdef _WIN32
#include <windows.h>

#include "core/platform/win32/win32_platform.h"
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tarnix {
namespace {

class NativeFilesTest : public ::testing::Test {
 protected:
  platform::Platform& p = platform::native();
  std::string base;

  void SetUp() override {
#ifdef _WIN32
    auto appdata = p.roaming_app_data();
    ASSERT_TRUE(appdata) << "no roaming application-data folder";
    base = *appdata;
#else
    char tmpl[] = "/tmp/tarnix-native-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base = tmpl;
    setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    ASSERT_EQ(*p.roaming_app_data(), base);
#endif
  }
  void TearDown() override {
#ifdef _WIN32
    if (auto dir = config_dir(); dir) {
#ifdef _WIN32
      ::SetFileAttributesW(platform::to_wide(*config_path()).c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
      (void)p.remove_file(*config_path());
      (void)p.remove_file(*config_path() + ".bak");
    }
#else
    std::filesystem::remove_all(base);
#endif
  }

  // The names in the configuration folder.
  std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (auto listing = p.list_directory(dir))
      for (const auto& e : *listing) names.push_back(e.path.substr(e.path.find_last_of("\\/") + 1));
    return names;
  }
};

// A read-only config.json is not replaced: the save fails with the system's
// own words and the file keeps its content.
TEST_F(NativeFilesTest, AReadOnlyConfigIsNotReplaced) {
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  const std::string file = *config_path();
  const std::string before = *p.read_file(file);
#ifdef _WIN32
  ASSERT_TRUE(::SetFileAttributesW(platform::to_wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string denied = p.describe_os_error(ERROR_ACCESS_DENIED);  // Wine words it its own way
#else
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string denied = "Permission denied (os error 13)";
#endif
  auto r = add_entry("b", {"C:\\b", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_message(r.error()), "Configuration error: Cannot write config file: " + denied);
  EXPECT_EQ(*p.read_file(file), before);
  EXPECT_EQ(names_in(*config_dir()), std::vector<std::string>{"config.json"});
#ifdef _WIN32
  EXPECT_TRUE(::GetFileAttributesW(platform::to_wide(file).c_str()) & FILE_ATTRIBUTE_READONLY);
#else
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
#endif
}

#ifdef _WIN32
// What the file's attributes say beyond read-only stays after a save.
TEST_F(NativeFilesTest, SavesKeepTheFilesAttributes) {
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  const std::wstring file = platform::to_wide(*config_path());
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(add_entry("b", {"C:\\b", std::nullopt, std::nullopt}));
  EXPECT_TRUE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(load_config()->versions.size(), 2u);
}
#else
// A save keeps the file's mode exactly, whatever the umask.
TEST_F(NativeFilesTest, SavesKeepTheFilesMode) {
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  const std::string file = *config_path();
  for (mode_t mode : {0600, 0640, 0666}) {
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(upsert_entry("b", {"C:\\b" + std::to_string(mode), std::nullopt, std::nullopt}));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
}

// A save through a link writes the file it leads to, beside which the
// temporary file goes; the link stays a link. A link to a file not yet there
// creates it.
TEST_F(NativeFilesTest, SavesWriteThroughLinks) {
  const std::string sync = base + "/sync";
  ASSERT_TRUE(p.create_directories(sync));
  ASSERT_TRUE(p.create_directories(*config_dir()));
  const std::string link = *config_path();
  const std::string target = sync + "/settings.json";
  ASSERT_EQ(::symlink("../sync/hop.json", link.c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), (sync + "/hop.json").c_str()), 0);

  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));  // the target did not exist
  ASSERT_TRUE(add_entry("b", {"C:\\b", std::nullopt, std::nullopt}));
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((sync + "/hop.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  auto saved = p.read_file(target);
  ASSERT_TRUE(saved);
  EXPECT_EQ(parse_config(*saved)->versions.size(), 2u);
  EXPECT_EQ(names_in(*config_dir()), std::vector<std::string>{"config.json"});
  auto in_sync = names_in(sync);
  std::sort(in_sync.begin(), in_sync.end());
  EXPECT_EQ(in_sync, (std::vector<std::string>{"hop.json", "settings.json"}));
  ASSERT_EQ(::unlink((sync + "/hop.json").c_str()), 0);
  ASSERT_EQ(::unlink(target.c_str()), 0);
}

// Who may write a file: for root, who may write anything, the mode bits alone
// decide (no write permission at all is read-only); anyone else is asked of
// the system, here as a user who owns nothing.
TEST_F(NativeFilesTest, ReadOnlyIsDecidedAsTheUserExpects) {
  ASSERT_EQ(::chmod(base.c_str(), 0755), 0);  // others may reach the file
  const std::string file = base + "/mode.json";
  ASSERT_TRUE(p.write_file(file, "{}"));
  struct Case {
    mode_t mode;
    bool read_only_for_root;
    bool read_only_for_others;  // not the owner, in no group of the file
  } cases[] = {{0644, false, true}, {0444, true, true},   {0400, true, true},
               {0200, false, true}, {0022, false, false}, {0666, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (::geteuid() != 0) {
      // Owned by this user: only the user's own write permission counts.
      EXPECT_EQ(!p.replace_target(file), (c.mode & 0200) == 0);
      continue;
    }
    auto as_root = p.replace_target(file);
    EXPECT_EQ(!as_root, c.read_only_for_root);
    if (as_root) {
      EXPECT_EQ(as_root->permissions, static_cast<std::uint32_t>(c.mode));
    } else {
      EXPECT_EQ(as_root.error().code, static_cast<std::uint32_t>(EACCES));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(platform::native().replace_target(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.read_only_for_others ? 1 : 0);
  }
  ASSERT_EQ(::unlink(file.c_str()), 0);
}
#endif

TEST_F(NativeFilesTest, ConfigRoundTripKeepsNonAsciiText) {
  Config c;
  c.current = "jävä21";
  c.versions["jävä21"] = {"C:\\Users\\Zoë\\JDKs\\jdk-21 ∑", std::string("21.0.2"), std::string("Éclipse")};
  ASSERT_TRUE(add_entry("jävä21", c.versions["jävä21"]));
  ASSERT_TRUE(set_current_alias("jävä21"));
  auto path = config_path();
  ASSERT_TRUE(path);
  auto bytes = p.read_file(*path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, *serialize_config(c));
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, c);

  // The folder holds the file and nothing else: no temporary file is left.
  auto listing = p.list_directory(*config_dir());
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->size(), 1u);
  EXPECT_EQ(listing->front().path, *path);
  auto info = p.metadata(*config_dir());
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->is_directory);
}

TEST_F(NativeFilesTest, CorruptFileIsKeptAsideOnSave) {
  ASSERT_TRUE(p.create_directories(*config_dir()));
  ASSERT_TRUE(p.write_file(*config_path(), "{ not json"));
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->versions.empty());
  ASSERT_TRUE(add_entry("a", {"C:\\a", std::nullopt, std::nullopt}));
  auto bak = p.read_file(*config_path() + ".bak");
  ASSERT_TRUE(bak);
  EXPECT_EQ(*bak, "{ not json");
}

// Modification times are read in the clock's own time: a file written now
// is not centuries (the epochs of the two systems) away from now.
TEST_F(NativeFilesTest, ModificationTimesAreInTheClocksTime) {
  const std::string file = p.join(base, "tarnix-mtime.txt");
  ASSERT_TRUE(p.write_file(file, "x"));
  auto info = p.metadata(file);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->is_directory);
  const auto apart = p.now() - info->modified;
  EXPECT_LT(std::chrono::abs(apart), std::chrono::hours(24));
  ASSERT_TRUE(p.remove_file(file));
}

TEST_F(NativeFilesTest, ErrorsAreDescribedWithTheirCode) {
  auto missing = p.read_file(p.join(base, "does-not-exist.txt"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, platform::kErrorFileNotFound);
  const std::string& d = missing.error().description;
  EXPECT_NE(d.find(" (os error 2)"), std::string::npos) << d;
  EXPECT_GT(d.size(), std::string(" (os error 2)").size()) << d;
  EXPECT_FALSE(p.metadata(p.join(base, "nope")));
}

// Only a missing file, or a missing folder on the way to it, is "not found":
// a query that fails otherwise tells nothing of the file, and the
// configuration it names is not read as empty.
TEST_F(NativeFilesTest, OnlyAMissingFileIsNotFound) {
  for (const std::string& missing : {p.join(base, "nope"), p.join(p.join(base, "no-folder"), "config.json")}) {
    auto info = p.metadata(missing);
    ASSERT_FALSE(info) << missing;
    EXPECT_TRUE(p.is_not_found(info.error())) << missing << ": " << info.error().description;
  }
#ifdef _WIN32
  const std::string unreadable = p.join(base, "bad<name>.json");
#else
  const std::string unreadable = p.join(base, "loop");
  ASSERT_EQ(symlink("loop", unreadable.c_str()), 0);
#endif
  auto info = p.metadata(unreadable);
  ASSERT_FALSE(info);
  EXPECT_FALSE(p.is_not_found(info.error())) << info.error().description;
#ifndef _WIN32
  // config.json as such a link: the load fails and a change saves nothing.
  ASSERT_TRUE(p.create_directories(*config_dir()));
  ASSERT_EQ(symlink("config.json", config_path()->c_str()), 0);
  auto loaded = load_config();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(error_message(loaded.error()).rfind("Configuration error: Cannot read config file: ", 0), 0u)
      << error_message(loaded.error());
#endif
}

// A file is read whole whatever its size, around the sizes the reader
// starts with and grows by.
TEST_F(NativeFilesTest, ReadsWholeFilesOfEverySize) {
  const std::string file = p.join(base, "tarnix-sizes.bin");
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 65536u, 200001u}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    ASSERT_TRUE(p.write_file(file, bytes)) << size;
    auto read = p.read_file(file);
    ASSERT_TRUE(read) << size;
    EXPECT_EQ(*read, bytes) << size;
  }
  ASSERT_TRUE(p.remove_file(file));
#ifndef _WIN32
  // A file whose status tells no size, and that is longer than the room the
  // reader starts with, still reads to its end.
  auto maps = p.read_file("/proc/self/smaps");
  ASSERT_TRUE(maps);
  EXPECT_GT(maps->size(), 4096u);
  EXPECT_EQ(maps->back(), '\n');
  EXPECT_NE(maps->rfind("VmFlags:"), std::string::npos);
#endif
}

// A size limit lets a file of up to that many bytes be read whole and fails
// one byte more, however the reader's buffers fall.
TEST_F(NativeFilesTest, FileOverTheSizeLimitIsNotRead) {
  const std::string file = p.join(base, "tarnix-limit.bin");
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool read;
  } cases[] = {
      {0, 0, true},           {1, 0, false},           {4096, 4096, true},     {4097, 4096, false},
      {200001, 200001, true}, {200001, 200000, false}, {200001, 65536, false}, {65535, platform::kNoSizeLimit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    ASSERT_TRUE(p.write_file(file, std::string(c.size, 'x')));
    auto read = p.read_file(file, c.limit);
    ASSERT_EQ(static_cast<bool>(read), c.read) << (read ? "" : read.error().description);
    if (read) {
      EXPECT_EQ(read->size(), c.size);
    } else {
#ifdef _WIN32
      EXPECT_EQ(read.error().code, platform::kErrorFileTooLarge);
#else
      EXPECT_EQ(read.error().code, static_cast<std::uint32_t>(EFBIG));
#endif
    }
  }
  ASSERT_TRUE(p.remove_file(file));
#ifndef _WIN32
  // A file whose status tells no size is held to the limit as it is read.
  auto maps = p.read_file("/proc/self/smaps", 4096);
  ASSERT_FALSE(maps);
  EXPECT_EQ(maps.error().code, static_cast<std::uint32_t>(EFBIG));
#endif
}

#ifndef _WIN32
// Only regular files are read: a FIFO would wait for a writer, a device may
// never end, and each fails at once, as config.json too.
TEST_F(NativeFilesTest, OnlyRegularFilesAreRead) {
  const std::string fifo = p.join(base, "tarnix-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dev_zero_link = p.join(base, "tarnix-zero");
  ASSERT_EQ(::symlink("/dev/zero", dev_zero_link.c_str()), 0);
  for (const std::string& path : {fifo, dev_zero_link, std::string("/dev/null"), base}) {
    auto read = p.read_file(path);
    EXPECT_FALSE(read) << path << " read as " << read->size() << " bytes";
  }

  ASSERT_TRUE(p.create_directories(*config_dir()));
  ASSERT_EQ(::mkfifo(config_path()->c_str(), 0600), 0);
  auto loaded = load_config();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(error_message(loaded.error()).rfind("Configuration error: Cannot read config file: ", 0), 0u)
      << error_message(loaded.error());
  ::unlink(fifo.c_str());
  ::unlink(dev_zero_link.c_str());
}
#endif

TEST_F(NativeFilesTest, BothSeparatorsWork) {
  const std::string dir = base + "/tarnix-sep\\inner";
  ASSERT_TRUE(p.create_directories(dir));
  ASSERT_TRUE(p.write_file(dir + "\\f.txt", "x"));
  auto r = p.read_file(base + "\\tarnix-sep/inner/f.txt");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "x");
  ASSERT_TRUE(p.remove_file(dir + "/f.txt"));
}

}  // namespace
}  // namespace tarnix
