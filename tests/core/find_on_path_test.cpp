// Finding a program on the search path through the system's `where`.
#include "core/java/find_on_path.h"

#include <gtest/gtest.h>

#include "core/platform/platform.h"
#include "tests/support/fake_platform.h"

namespace tarnix {
namespace {

using platform::ProcessOutput;
using testing::FakePlatform;

// Each case sets what the fake `where` returns. The lookup takes only the first output line,
// trimmed of white space. A blank first line, a non-zero exit, empty output or a program that
// cannot start all give no result, even when a later line names a match.
TEST(FindOnPath, TakesTheFirstLineOfWhere) {
  FakePlatform fake;
  platform::ScopedPlatform scoped(fake);
  struct Case {
    const char* name;
    std::optional<ProcessOutput> where;
    std::optional<std::string> expected;
  } cases[] = {
      {"several matches", ProcessOutput{0, "C:\\a\\java.exe\r\nC:\\b\\java.exe\r\n", ""}, "C:\\a\\java.exe"},
      {"no line feed", ProcessOutput{0, "  C:\\a b\\java.exe \t", ""}, "C:\\a b\\java.exe"},
      {"empty first line is none", ProcessOutput{0, " \r\nC:\\b\\java.exe\r\n", ""}, std::nullopt},
      {"non-zero exit", ProcessOutput{1, "C:\\a\\java.exe\r\n", ""}, std::nullopt},
      {"exit 0, nothing printed", ProcessOutput{0, "", ""}, std::nullopt},
      {"invalid bytes replaced", ProcessOutput{0, "C:\\\xff\\java.exe\n", ""}, "C:\\\xEF\xBF\xBD\\java.exe"},
      {"cannot be started", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.where_output = c.where;
    fake.where_calls.clear();
    EXPECT_EQ(find_on_path("java"), c.expected);
    // The call list is cleared before each lookup, so exactly one entry shows one query per lookup
    // for the name as given, with no retry when `where` fails.
    EXPECT_EQ(fake.where_calls, std::vector<std::string>{"java"});
  }
}

}  // namespace
}  // namespace tarnix
