// Matching command names and reading their arguments.
#include <stdexcept>

#include "tests/desktop/commands/command_fixture.h"

namespace tarnix::desktop {
namespace {

using nlohmann::json;

using DispatchTest = CommandTest;

// Names must match exactly: case, surrounding spaces, a hyphen, a prefix, an extra letter and an
// 8-byte name ending in NUL all miss. Not handled means no reply at all, rather than an error
// reply.
TEST_F(DispatchTest, UnknownNamesAreNotHandled) {
  // clang-format off
  const std::string names[] = {
      "Use_jdk", "use_jdk ", " use_jdk", "use_jd", "", "USE_JDK", "use-jdk", "list_version",
      "list_versionss", std::string("use_jdk\0", 8), "get_suggested_aliases", "doctor",
  };
  // clang-format on
  for (const std::string& name : names) {
    EXPECT_FALSE(dispatch_command(CommandRequest{name, json::object({{"alias", "java21"}})}).has_value()) << name;
    // The result does not depend on the payload: a bytes payload is also unhandled for unknown
    // names.
    EXPECT_FALSE(dispatch_command(CommandRequest{name, BytesPayload{"x"}}).has_value()) << name;
  }
}

// Handled means some reply, ok or error. The empty object is enough to reach every command.
TEST_F(DispatchTest, AllEighteenNamesAreHandled) {
  // clang-format off
  const char* names[] = {
      "list_versions",   "add_jdk",         "remove_jdk",       "use_jdk",           "verify_jdk",
      "refresh_jdk",     "get_env_status",  "scan_jdks",        "add_discovered_jdk", "add_all_discovered",
      "run_diagnostics", "get_config_path", "get_config_dir",   "import_java_home",  "get_current_alias",
      "validate_jdk_path", "probe_jdk_metadata", "get_suggested_alias",
  };
  // clang-format on
  for (const char* name : names) {
    // An empty object: commands with arguments answer with an argument error.
    EXPECT_TRUE(dispatch_command(CommandRequest{name, json::object()}).has_value()) << name;
  }
}

// A reply of nullptr means only that the reply must not be an argument error.
struct ArgCase {
  const char* command;
  const char* args;  // JSON text
  const char* reply;
};

// Errors name the first key that fails, in the command's read order: add_jdk reports alias before
// path. Key names are case-sensitive. add_discovered_jdk wants camelCase suggestedAlias, while
// records inside jdks use snake_case fields. JSON null is reported as "unit value", an array as
// "sequence" and an object as "map".
TEST_F(DispatchTest, ArgumentErrors) {
  const ArgCase cases[] = {
      {"use_jdk", "{}", "invalid args `alias` for command `use_jdk`: command use_jdk missing required key alias"},
      {"use_jdk", R"({"alias":21})",
       "invalid args `alias` for command `use_jdk`: invalid type: integer `21`, expected a string"},
      {"use_jdk", R"({"Alias":"java21"})",
       "invalid args `alias` for command `use_jdk`: command use_jdk missing required key alias"},
      // A payload that is not an object has no members.
      {"use_jdk", "[\"java21\"]",
       "invalid args `alias` for command `use_jdk`: command use_jdk missing required key alias"},
      {"use_jdk", "\"java21\"",
       "invalid args `alias` for command `use_jdk`: command use_jdk missing required key alias"},
      {"use_jdk", "null", "invalid args `alias` for command `use_jdk`: command use_jdk missing required key alias"},
      {"add_jdk", "{}", "invalid args `alias` for command `add_jdk`: command add_jdk missing required key alias"},
      {"add_jdk", R"({"alias":"java21"})",
       "invalid args `path` for command `add_jdk`: command add_jdk missing required key path"},
      {"add_jdk", R"({"path":"C:\\jdk"})",
       "invalid args `alias` for command `add_jdk`: command add_jdk missing required key alias"},
      {"add_jdk", R"({"alias":null,"path":3})",
       "invalid args `alias` for command `add_jdk`: invalid type: unit value, expected a string"},
      {"add_jdk", R"({"alias":"a","path":true})",
       "invalid args `path` for command `add_jdk`: invalid type: boolean `true`, expected a string"},
      {"remove_jdk", R"({"alias":[1]})",
       "invalid args `alias` for command `remove_jdk`: invalid type: sequence, expected a string"},
      {"verify_jdk", R"({"alias":{"a":1}})",
       "invalid args `alias` for command `verify_jdk`: invalid type: map, expected a string"},
      {"refresh_jdk", R"({"alias":2.5})",
       "invalid args `alias` for command `refresh_jdk`: invalid type: floating point `2.5`, expected a string"},
      {"add_discovered_jdk", R"({"path":"C:\\jdk","suggested_alias":"java21"})",
       "invalid args `suggestedAlias` for command `add_discovered_jdk`: "
       "command add_discovered_jdk missing required key suggestedAlias"},
      {"add_discovered_jdk", R"({"suggestedAlias":"java21"})",
       "invalid args `path` for command `add_discovered_jdk`: command add_discovered_jdk missing required key path"},
      {"add_all_discovered", "{}",
       "invalid args `jdks` for command `add_all_discovered`: command add_all_discovered missing required key jdks"},
      {"add_all_discovered", R"({"jdks":{}})",
       "invalid args `jdks` for command `add_all_discovered`: invalid type: map, expected a sequence"},
      {"add_all_discovered", R"({"jdks":null})",
       "invalid args `jdks` for command `add_all_discovered`: invalid type: unit value, expected a sequence"},
      {"add_all_discovered", R"({"jdks":[1]})",
       "invalid args `jdks` for command `add_all_discovered`: invalid type: integer `1`, expected struct "
       "DiscoveredJdk"},
      {"add_all_discovered", R"({"jdks":[{"path":"p","suggested_alias":"a"}]})",
       "invalid args `jdks` for command `add_all_discovered`: missing field `already_configured`"},
      {"validate_jdk_path", R"({"path":-3})",
       "invalid args `path` for command `validate_jdk_path`: invalid type: integer `-3`, expected a string"},
      {"probe_jdk_metadata", "{}",
       "invalid args `path` for command `probe_jdk_metadata`: command probe_jdk_metadata missing required key path"},
      {"get_suggested_alias", R"({"version":"21"})",
       "invalid args `path` for command `get_suggested_alias`: command get_suggested_alias missing required key path"},
      {"get_suggested_alias", R"({"path":"C:\\jdk-21","version":21})",
       "invalid args `version` for command `get_suggested_alias`: invalid type: integer `21`, expected a string"},
      {"get_suggested_alias", R"({"path":"C:\\jdk-21","version":false})",
       "invalid args `version` for command `get_suggested_alias`: invalid type: boolean `false`, expected a string"},
      {"use_jdk", R"({"alias":"C:\\a \"b\"\n"})", nullptr},  // a string is read: no argument error
  };
  for (const ArgCase& c : cases) {
    CommandReply reply = call(c.command, json::parse(c.args));
    if (c.reply == nullptr) {
      // rfind at position 0 tests for a prefix, so npos means the body does not start with
      // "invalid args". The reply may still be another error, such as an unknown alias.
      EXPECT_EQ(reply.body.rfind("invalid args", 0), std::string::npos) << c.command << " " << c.args;
      continue;
    }
    EXPECT_FALSE(reply.ok) << c.command << " " << c.args;
    EXPECT_EQ(reply.body, c.reply) << c.command << " " << c.args;
  }
  // Failed argument reads change nothing.
  EXPECT_FALSE(fake.exists(kConfigDir));
}

TEST_F(DispatchTest, StringFoundInWrongPlaceIsQuotedAndEscaped) {
  // jdks is a string instead of an array.
  CommandReply reply = call("add_all_discovered", json::object({{"jdks", "C:\\jdk \"x\"\t"}}));
  // The wrong string is echoed in quotes with JSON escaping: backslash doubled, the quote escaped,
  // and the tab as \t.
  EXPECT_EQ(reply.body,
            R"(invalid args `jdks` for command `add_all_discovered`: invalid type: string "C:\\jdk \"x\"\t", )"
            "expected a sequence");
}

TEST_F(DispatchTest, BytesPayload) {
  const std::pair<const char*, const char*> needing[] = {
      {"use_jdk", "alias"},           {"add_jdk", "alias"},          {"add_discovered_jdk", "path"},
      {"add_all_discovered", "jdks"}, {"validate_jdk_path", "path"}, {"get_suggested_alias", "path"},
  };
  for (const auto& [command, key] : needing) {
    // The bytes hold JSON text with an alias member, but bytes are never parsed. Each command
    // reports the first key it needs, so add_discovered_jdk names path.
    CommandReply reply = *dispatch_command(CommandRequest{command, BytesPayload{"{\"alias\":\"x\"}"}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, std::string("invalid args `") + key + "` for command `" + command + "`: command " + command +
                              " expected a value for key " + key + " but the IPC call used a bytes payload");
  }
  // Commands without arguments do not look at the payload.
  CommandReply list = *dispatch_command(CommandRequest{"list_versions", BytesPayload{"\x01\x02"}});
  // list_versions reads no arguments, so even non-JSON bytes succeed.
  EXPECT_TRUE(list.ok);
  EXPECT_EQ(list.body, "[]");
}

TEST_F(DispatchTest, ExtraMembersAreIgnored) {
  EXPECT_EQ(ok("list_versions", json::object({{"alias", 1}, {"x", json::array()}})), "[]");
  // "versions" is not "version", so the version counts as missing and the alias comes from the
  // path's 17.0.1.
  EXPECT_EQ(ok("get_suggested_alias", json::object({{"path", "C:\\jdk-17.0.1"}, {"versions", 5}})), "\"java17\"");
}

TEST_F(DispatchTest, ExceptionsBecomeErrorReplies) {
  fake.add_jdk("C:\\Java\\jdk-21");
  ASSERT_EQ(ok("add_jdk", json::object({{"alias", "java21"}, {"path", "C:\\Java\\jdk-21"}})), "null");
  // The runner replaces the fake's launching of programs, so verify_jdk hits the throw.
  fake.runner = [](const std::string&, const std::vector<std::string>&) -> std::optional<platform::ProcessOutput> {
    throw std::runtime_error("child process exploded");
  };
  CommandReply reply = call("verify_jdk", json::object({{"alias", "java21"}}));
  EXPECT_FALSE(reply.ok);
  // An exception's what() text becomes the error body unchanged.
  EXPECT_EQ(reply.body, "child process exploded");

  fake.runner = [](const std::string&, const std::vector<std::string>&) -> std::optional<platform::ProcessOutput> {
    // A thrown value that is not an exception still becomes an error reply. Only its being
    // non-empty is checked.
    throw 42;
  };
  reply = call("verify_jdk", json::object({{"alias", "java21"}}));
  EXPECT_FALSE(reply.ok);
  EXPECT_FALSE(reply.body.empty());
}

TEST_F(DispatchTest, RepeatedRequestsAreAnsweredEachTime) {
  const std::string first = ok("get_env_status");
  // A second identical call gives the same text, so the reply does not depend on an earlier call.
  EXPECT_EQ(ok("get_env_status"), first);
}

}  // namespace
}  // namespace tarnix::desktop
