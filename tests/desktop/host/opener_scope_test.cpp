// What the opener may hand to the system's default handler.
#include <gtest/gtest.h>

#include <string>

#include "desktop/host/opener_scope.h"

namespace tarnix::host {
namespace {

TEST(OpenerScope, AbsolutePathsAndFourKindsOfAddress) {
  const std::pair<std::string, bool> cases[] = {
      {"/home/user/jdks/jdk-21", true},
      {"/home/user/.config/tarnix/config.json", true},
      {"/", true},
      {"relative/path", false},
      {"./jdk", false},
      {"~/jdk", false},
      {"", false},
      {"file:///etc", false},
      {"javascript:alert(1)", false},
      {"ftp://host/x", false},
      {"https://example.com", true},
      {"http://ex", true},
      {"http://e", false},  // a word character and at least one more
      {"https://", false},
      {"https://-x", false},
      {"https:///etc", false},
      {"https://_x", true},
      {"https://\xC3\xA9x", true},  // a letter outside ASCII is a word character
      {"mailto:someone@example.com", true},
      {"mailto:a", false},
      {"tel:+123", false},
      {"tel:0123", true},
      {"tel:0\n", false},
      {"HTTPS://example.com", false},
      {std::string("/tmp/a\0b", 8), false},
  };
  for (const auto& [target, allowed] : cases) {
    EXPECT_EQ(opener_scope_allows(target), allowed) << target;
  }
  EXPECT_TRUE(opener_target_is_address("https://example.com"));
  EXPECT_FALSE(opener_target_is_address("/https://example.com"));
}

}  // namespace
}  // namespace tarnix::host
