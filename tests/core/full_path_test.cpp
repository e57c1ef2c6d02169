// Absolute paths and the full path of a path, as Windows forms them and as
// the stand-in does with its own separator.
#include <gtest/gtest.h>

#include "core/platform/platform.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using platform::resolve_full_path;

TEST(FullPath, WindowsRules) {
  struct Case {
    const char* cwd;
    const char* path;
    const char* full;
  } cases[] = {
      {"C:\\jdks\\jdk17", ".", "C:\\jdks\\jdk17"},
      {"C:\\jdks\\jdk17", "..\\jdk21", "C:\\jdks\\jdk21"},
      {"C:\\jdks\\jdk17", "bin/../lib\\.\\x", "C:\\jdks\\jdk17\\lib\\x"},
      {"C:\\jdks", "D:/Java//jdk-21/", "D:\\Java\\jdk-21"},
      {"C:\\jdks", "C:\\..\\..\\jdk", "C:\\jdk"},
      // On the current folder's drive; relative to another drive's root.
      {"C:\\jdks", "\\Java\\jdk", "C:\\Java\\jdk"},
      {"C:\\jdks", "c:jdk17", "C:\\jdks\\jdk17"},
      {"C:\\jdks", "D:jdk17", "D:\\jdk17"},
      // A share is a root that ".." cannot leave.
      {"C:\\jdks", "\\\\server\\share\\java\\..\\..\\jdk", "\\\\server\\share\\jdk"},
      {"\\\\server\\share\\java", "jdk", "\\\\server\\share\\java\\jdk"},
      {"\\\\server\\share\\java", "\\jdk", "\\\\server\\share\\jdk"},
      // Letter case is kept.
      {"C:\\Users\\Tester", "My JDKs\\JDK-17", "C:\\Users\\Tester\\My JDKs\\JDK-17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cwd) + " + " + c.path);
    EXPECT_EQ(resolve_full_path(c.cwd, c.path, '\\'), c.full);
  }
}

TEST(FullPath, StandInRules) {
  struct Case {
    const char* cwd;
    const char* path;
    const char* full;
  } cases[] = {
      {"/home/u/jdks/jdk17", ".", "/home/u/jdks/jdk17"},
      {"/home/u/jdks/jdk17", "..\\jdk21", "/home/u/jdks/jdk21"},
      {"/home/u", "/opt//jdk/./bin/..", "/opt/jdk"},
      {"/home/u", "\\opt\\jdk", "/opt/jdk"},
      {"/", "../..", "/"},
      // A drive path stands for itself.
      {"/home/u", "C:\\Program Files\\Java\\jdk-21\\", "C:/Program Files/Java/jdk-21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cwd) + " + " + c.path);
    EXPECT_EQ(resolve_full_path(c.cwd, c.path, '/'), c.full);
  }
}

TEST(FullPath, AbsolutePaths) {
  struct Case {
    const char* path;
    bool windows;
    bool stand_in;
  } cases[] = {
      {"C:\\jdk", true, true},        {"c:/jdk", true, true},    {"\\\\server\\share", true, true},
      {"//server/share", true, true}, {"/opt/jdk", false, true}, {"\\jdk", false, true},
      {"C:jdk", false, false},        {"C:", false, false},      {".", false, false},
      {"..\\jdk", false, false},      {"jdk", false, false},     {"", false, false},
      {"1:\\jdk", false, false},
  };
  testing::FakePlatform windows;  // joins and resolves as Windows does
  struct StandIn : testing::FakePlatform {
    char separator() const override { return '/'; }
  } stand_in;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(windows.is_absolute(c.path), c.windows);
    EXPECT_EQ(stand_in.is_absolute(c.path), c.stand_in);
  }
}

}  // namespace
}  // namespace tarnix
