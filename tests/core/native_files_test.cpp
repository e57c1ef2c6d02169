// The real platform's file code and the configuration file on this machine
// (under Wine on the Windows build).
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/java/config_store.h"
#include "core/platform/platform.h"

#ifndef _WIN32
#include <unistd.h>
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
      (void)p.remove_file(*config_path());
      (void)p.remove_file(*config_path() + ".bak");
    }
#else
    std::filesystem::remove_all(base);
#endif
  }
};

TEST_F(NativeFilesTest, ConfigRoundTripKeepsNonAsciiText) {
  Config c;
  c.current = "jävä21";
  c.versions["jävä21"] = {"C:\\Users\\Zoë\\JDKs\\jdk-21 ∑", std::string("21.0.2"), std::string("Éclipse")};
  ASSERT_TRUE(save_config(c));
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
