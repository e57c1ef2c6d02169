// Discovery and `where` on the real Windows platform, under Wine, in a
// throwaway prefix prepared by tests/fixtures/wine_discovery.sh: fixture JDKs
// in the prefix's vendor folders and under JavaSoft keys, a working
// where.exe in system32, and a planted where.exe beside this program and in
// its working folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/java/discovery.h"
#include "core/java/find_on_path.h"
#include "core/java/inspect.h"
#include "core/platform/platform.h"
#include "core/platform/win32/win32_platform.h"
#include "tests/core/fixture_paths.h"

namespace tarnix {
namespace {

bool prepared() { return std::getenv("TARNIX_WINE_FIXTURES") != nullptr; }

#define REQUIRE_PREPARED() \
  if (!prepared()) GTEST_SKIP() << "run through tests/fixtures/wine_discovery.sh, which prepares the prefix"

TEST(WineDiscovery, FindsFixtureJdksFromRegistryJavaHomeAndVendorFolders) {
  REQUIRE_PREPARED();
  auto found = discover_jdks();
  std::vector<DiscoveredJdk> expected = {
      // From a WOW6432Node key; also in the (x86) vendor folder. No release
      // file: its launcher was run.
      {"C:\\Program Files (x86)\\Java\\jdk1.8.0_391", "1.8.0_391", "Oracle", "java8", false},
      // From the vendor folder; JAVA_HOME names it too, with a trailing '\'.
      {"C:\\Program Files\\Zulu\\zulu-21", "21.0.2", "Azul Systems, Inc.", "java21", false},
      // From the registry, in the registry's letter case; also in the vendor folder.
      {"C:\\Program Files\\eclipse adoptium\\JDK-17.0.9", "17.0.9", "Eclipse Adoptium", "java17", false},
  };
  EXPECT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < std::min(found.size(), expected.size()); ++i) {
    EXPECT_EQ(found[i].path, expected[i].path) << i;
    EXPECT_EQ(found[i].detected_version, expected[i].detected_version) << i;
    EXPECT_EQ(found[i].vendor, expected[i].vendor) << i;
    EXPECT_FALSE(found[i].already_configured) << i;
  }
  for (const auto& jdk : found) {
    EXPECT_EQ(jdk.path.find("nested"), std::string::npos) << "two levels down: " << jdk.path;
    EXPECT_EQ(jdk.path.find("jre"), std::string::npos) << "a JRE: " << jdk.path;
  }
}

TEST(WineDiscovery, ReadsTheJavaSoftKeysInOrder) {
  REQUIRE_PREPARED();
  EXPECT_EQ(read_javasoft_homes(), (std::vector<std::string>{
                                       "C:\\Program Files\\eclipse adoptium\\JDK-17.0.9\\",
                                       "C:\\Program Files\\Missing\\jdk-16",
                                       "C:\\Program Files (x86)\\Java\\jdk1.8.0_391",
                                   }));
}

class ScopedEnvPath {
 public:
  explicit ScopedEnvPath(const std::wstring& value) {
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(L"PATH", buf, 32768);
    old_.assign(buf, n);
    SetEnvironmentVariableW(L"PATH", value.c_str());
  }
  ~ScopedEnvPath() { SetEnvironmentVariableW(L"PATH", old_.c_str()); }

 private:
  std::wstring old_;
};

TEST(WineWhere, FindOnPathRunsTheSystemWhereWithTheProcessPath) {
  REQUIRE_PREPARED();
  testing::TempDir tmp;
  const auto first = tmp.path() / "first dir", second = tmp.path() / "second";
  testing::install_launcher(first / "tarnixprobe.exe", "");
  testing::install_launcher(second / "tarnixprobe.exe", "");
  ScopedEnvPath path(first.wstring() + L";" + second.wstring() + L";C:\\windows\\system32");

  auto where = platform::current().run_where("tarnixprobe");
  ASSERT_TRUE(where);
  EXPECT_EQ(where->exit_code, 0);
  EXPECT_EQ(where->out, (first / "tarnixprobe.exe").string() + "\r\n" + (second / "tarnixprobe.exe").string() + "\r\n")
      << "the planted where.exe beside this program or in its working folder must not run";

  EXPECT_EQ(find_on_path("tarnixprobe"), (first / "tarnixprobe.exe").string());
  EXPECT_EQ(find_on_path("tarnix-no-such-program"), std::nullopt);
}

}  // namespace
}  // namespace tarnix
