// Reading the page's request messages and writing the reply messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/host/bridge_message.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeRequest, NameAndArgumentsAreTakenAsSent) {
  auto request = read_bridge_request(R"({"cmd":"use_jdk","args":{"alias":"java21","n":[1,{"x":null}]}})");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->name, "use_jdk");
  EXPECT_EQ(request->args, json::parse(R"({"alias":"java21","n":[1,{"x":null}]})"));

  // No `args`: an empty object; `args` that is no object is handed on as it is.
  EXPECT_EQ(read_bridge_request(R"({"cmd":"list_versions"})")->args, json::object());
  EXPECT_EQ(read_bridge_request(R"({"cmd":"list_versions","args":null})")->args, json(nullptr));
  EXPECT_EQ(read_bridge_request(R"({"args":{},"cmd":""})")->name, "");
}

TEST(BridgeRequest, MessagesThatAreNoRequestAreRefused) {
  const std::string refused[] = {
      "",
      "{",
      "null",
      "[]",
      R"("use_jdk")",
      R"({"args":{}})",
      R"({"cmd":7})",
      R"({"cmd":null})",
      R"({"cmd":"use_jdk"} x)",
      "{\"cmd\":\"use_jdk\xff\"}",
  };
  for (const std::string& text : refused) EXPECT_FALSE(read_bridge_request(text)) << text;
  EXPECT_EQ(malformed_request_reply().body, "Malformed request to the desk");
  EXPECT_FALSE(malformed_request_reply().ok);
}

TEST(BridgeRequest, NestingIsLimitedBeforeTheValueIsBuilt) {
  // The message's own object is the first level.
  auto at_limit = "{\"cmd\":\"x\",\"args\":" + nested_arrays(kMaxRequestDepth - 1) + "}";
  auto beyond = "{\"cmd\":\"x\",\"args\":" + nested_arrays(kMaxRequestDepth) + "}";
  EXPECT_TRUE(read_bridge_request(at_limit));
  EXPECT_FALSE(read_bridge_request(beyond));
  // Deep enough to overflow the stack of any recursive copy or destructor,
  // and of the sanitizer build's far sooner: refused, not a crash.
  for (std::size_t depth : {10'000u, 300'000u}) {
    EXPECT_FALSE(read_bridge_request("{\"cmd\":\"x\",\"args\":" + nested_arrays(depth) + "}")) << depth;
    EXPECT_FALSE(read_bridge_request("{\"cmd\":\"x\",\"args\":" + std::string(depth, '[') + "}")) << depth;
  }
}

TEST(BridgeReply, SuccessCarriesTheBodyAsWritten) {
  // Members in the writer's order, not sorted; no white space added.
  const std::string status =
      R"({"java_home":"C:\\jdk","java_home_valid":true,"current_alias":null,"java_in_path":null,)"
      R"("java_version_output":null,"is_elevated":false})";
  EXPECT_EQ(reply_message({true, status}), R"({"ok":true,"value":)" + status + "}");
  EXPECT_EQ(reply_message({true, "null"}), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_message({true, R"(["é","\u0001"])"}), R"({"ok":true,"value":["é","\u0001"]})");
}

TEST(BridgeReply, FailuresAndBrokenBodiesBecomeErrorTexts) {
  const std::pair<CommandReply, std::string> cases[] = {
      {{false, "Command x not found"}, R"({"ok":false,"error":"Command x not found"})"},
      {{false, "a \"quoted\"\\ path\n"}, R"({"ok":false,"error":"a \"quoted\"\\ path\n"})"},
      {{false, "bad \xff byte"}, "{\"ok\":false,\"error\":\"bad \xef\xbf\xbd byte\"}"},
      {{true, ""}, R"({"ok":false,"error":"The command's reply is not JSON"})"},
      {{true, "{\"a\":1} {"}, R"({"ok":false,"error":"The command's reply is not JSON"})"},
      {{true, "\"\xff\""}, R"({"ok":false,"error":"The command's reply is not JSON"})"},
  };
  for (const auto& [reply, message] : cases) EXPECT_EQ(reply_message(reply), message) << reply.body;
  EXPECT_EQ(command_not_found_reply("no_such").body, "Command no_such not found");
}

}  // namespace
}  // namespace tarnix::host

namespace tarnix::host {
namespace {

TEST(BridgeRequestId, TakenFromTheMessagesBeginningAlone) {
  const struct {
    std::string text;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {R"({"id":7,"cmd":"list_versions","args":{}})", 7},
      {R"({"id":0})", 0},
      {R"({"id":999999999999999,"cmd":"x"})", 999999999999999},
      // A message that cannot be read still has its id: its reply can find its caller.
      {"{\"id\":12,\"cmd\":" + std::string(200, '['), 12},
      {R"({"id":1234567890123456,"cmd":"x"})", std::nullopt},  // more digits than stay exact
      {R"({"cmd":"x","id":7})", std::nullopt},
      {R"({"id":-1,"cmd":"x"})", std::nullopt},
      {R"({"id":"7","cmd":"x"})", std::nullopt},
      {R"({"id":7.5,"cmd":"x"})", std::nullopt},
      {R"({"id":7)", std::nullopt},
      {R"( {"id":7,"cmd":"x"})", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(leading_request_id(c.text), c.id) << c.text;
}

TEST(BridgeRequestId, TheReplyCarriesItInFront) {
  EXPECT_EQ(reply_message({true, R"({"b":1,"a":2})"}, 7), R"({"id":7,"ok":true,"value":{"b":1,"a":2}})");
  EXPECT_EQ(reply_message({false, "no"}, 0), R"({"id":0,"ok":false,"error":"no"})");
  EXPECT_EQ(reply_message({true, "null"}, std::nullopt), reply_message({true, "null"}));
}

}  // namespace
}  // namespace tarnix::host
