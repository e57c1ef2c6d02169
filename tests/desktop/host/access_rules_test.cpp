// What the page may call, and from where.
#include <gtest/gtest.h>

#include "desktop/host/access_rules.h"
#include "desktop/host/origin.h"

namespace tarnix::host {
namespace {

TEST(AccessRules, OnlyTheTwoOpenCommandsAreGranted) {
  AccessRules rules = desk_access_rules();
  const std::pair<const char*, Access> cases[] = {
      {"plugin:dialog|open", Access::Granted},
      {"plugin:shell|open", Access::Granted},
      {"plugin:dialog|save", Access::Refused},
      {"plugin:dialog|message", Access::Refused},
      {"plugin:dialog|ask", Access::Refused},
      {"plugin:dialog|confirm", Access::Refused},
      {"plugin:shell|execute", Access::Refused},
      {"plugin:shell|spawn", Access::Refused},
      {"plugin:shell|kill", Access::Refused},
      {"plugin:shell|stdin_write", Access::Refused},
      {"plugin:window|set_title", Access::Refused},
      {"plugin:tray|new", Access::Refused},
      {"plugin:nothing|open", Access::Refused},
      {"plugin:dialog|open ", Access::Refused},
      {"plugin:Dialog|open", Access::Refused},
      {"plugin:dialog", Access::Refused},
      {"plugin:|open", Access::Refused},
      {"plugin:", Access::Refused},
      // Application commands pass unchecked, known or not.
      {"get_env_status", Access::Application},
      {"use_jdk", Access::Application},
      {"no_such_command", Access::Application},
      {"", Access::Application},
      {"Plugin:dialog|open", Access::Application},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(check_access(rules, name), expected) << name;
  }
}

TEST(AccessRules, MessagesAreTakenOnlyFromMainShowingTheLocalOrigin) {
  AccessRules rules = desk_access_rules();
  EXPECT_TRUE(sender_allowed(rules, "main", "tarnix://localhost/index.html#/versions"));
  EXPECT_TRUE(sender_allowed(rules, "main", "tarnix://localhost"));
  EXPECT_FALSE(sender_allowed(rules, "other", "tarnix://localhost/index.html"));
  EXPECT_FALSE(sender_allowed(rules, "Main", "tarnix://localhost/index.html"));
  const char* foreign[] = {
      "https://example.com/",
      "http://localhost/",
      "file:///etc/passwd",
      "tarnix://localhost.evil/",
      "tarnix://localhost:8080/",
      "tarnix://localhost@evil/",
      "tarnix://other/index.html",
      "about:blank",
      "",
      "TARNIX://localhost/",
  };
  for (const char* uri : foreign) {
    EXPECT_FALSE(is_page_origin(uri)) << uri;
    EXPECT_FALSE(sender_allowed(rules, "main", uri)) << uri;
  }
}

}  // namespace
}  // namespace tarnix::host
