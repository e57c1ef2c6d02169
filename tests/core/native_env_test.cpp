// The real platform's environment lookup (under Wine on the Windows build):
// a variable set to the empty text is set, not absent.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarnix {
namespace {

// Sets a variable for the whole process, or removes it when value is null, so the platform's
// lookup sees it; a failed call stops the calling test.
void set_variable(const char* name, const char* value) {
#ifdef _WIN32
  // Widens each byte to one wide character, which keeps only ASCII names and values exact.
  const std::wstring wname(name, name + std::char_traits<char>::length(name));
  if (value == nullptr) {
    // Removing a variable that is not there reports ERROR_ENVVAR_NOT_FOUND, which still counts as
    // removed.
    ASSERT_TRUE(SetEnvironmentVariableW(wname.c_str(), nullptr) || GetLastError() == ERROR_ENVVAR_NOT_FOUND);
  } else {
    const std::wstring wvalue(value, value + std::char_traits<char>::length(value));
    ASSERT_TRUE(SetEnvironmentVariableW(wname.c_str(), wvalue.c_str()));
  }
#else
  if (value == nullptr) {
    ASSERT_EQ(unsetenv(name), 0);
  } else {
    ASSERT_EQ(setenv(name, value, 1), 0);
  }
#endif
}

TEST(NativeEnvironment, EmptySetAndUnsetAreTold) {
  platform::Platform& p = platform::native();
  struct Case {
    const char* value;
    std::optional<std::string> expected;
  };
  const std::string long_value(300, 'x');  // longer than a first guess at the buffer
  // Each case overwrites the one before, so removal follows a set value and the empty case must
  // read back as set.
  for (const auto& c : {Case{"", std::string()}, Case{"1", std::string("1")}, Case{nullptr, std::nullopt},
                        Case{long_value.c_str(), long_value}}) {
    set_variable("TARNIX_TEST_VARIABLE", c.value);
    EXPECT_EQ(p.get_env("TARNIX_TEST_VARIABLE"), c.expected) << (c.value ? c.value : "(unset)");
  }
}

#ifdef _WIN32
TEST(NativeEnvironment, AValueThatIsNotValidTextCountsAsUnset) {
  // A high surrogate with no low one after it is not valid UTF-16.
  ASSERT_TRUE(SetEnvironmentVariableW(L"TARNIX_TEST_VARIABLE",
                                      L"a\xD800"
                                      L"b"));
  EXPECT_EQ(platform::native().get_env("TARNIX_TEST_VARIABLE"), std::nullopt);
  // This surrogate pair forms U+1D11E, which comes back as its four UTF-8 bytes.
  ASSERT_TRUE(SetEnvironmentVariableW(L"TARNIX_TEST_VARIABLE", L"\xD834\xDD1E"));
  EXPECT_EQ(platform::native().get_env("TARNIX_TEST_VARIABLE"), "\U0001D11E");
}
#endif

}  // namespace
}  // namespace tarnix
