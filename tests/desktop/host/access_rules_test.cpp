// What the page may call, and from where.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "desktop/host/access_rules.h"
#include "desktop/host/origin.h"

namespace tarnix::host {
namespace {

// Only the exact texts "plugin:dialog|open" and "plugin:shell|open" are granted, with no case
// folding and no trimming. Any name not starting with lowercase "plugin:" is classed as
// Application and is not checked at all.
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

// A message is taken only when both hold: the window label is exactly "main" and the URI is on
// kPageOrigin.
TEST(AccessRules, MessagesAreTakenOnlyFromMainShowingTheLocalOrigin) {
  AccessRules rules = desk_access_rules();
  const std::string origin(kPageOrigin);  // this platform's
  EXPECT_TRUE(sender_allowed(rules, "main", origin + "/index.html#/versions"));
  EXPECT_TRUE(sender_allowed(rules, "main", origin));
  EXPECT_FALSE(sender_allowed(rules, "other", origin + "/index.html"));
  EXPECT_FALSE(sender_allowed(rules, "Main", origin + "/index.html"));
  // The upper-cased origin is among the refused URIs, so origins are compared case-sensitively.
  std::string shouted = origin;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Lookalikes built from the origin (an extra ".evil", a port, "@" userinfo, one character short)
  // are all refused, so the origin check is stricter than a plain prefix test.
  const std::string foreign[] = {
      "https://example.com/",
      "http://localhost/",
      "file:///etc/passwd",
      "file:///C:/Users/me/dropped.txt",
      "tarnix://other/index.html",
      "http://tarnix.localhost.evil/",
      origin + ".evil/",
      origin + ":8080/",
      origin + "@evil/",
      origin.substr(0, origin.size() - 1) + "/",
      "about:blank",
      "",
      shouted + "/",
  };
  // Each URI must fail both the origin test alone and the full sender check.
  for (const std::string& uri : foreign) {
    EXPECT_FALSE(is_page_origin(uri)) << uri;
    EXPECT_FALSE(sender_allowed(rules, "main", uri)) << uri;
  }
}

}  // namespace
}  // namespace tarnix::host
