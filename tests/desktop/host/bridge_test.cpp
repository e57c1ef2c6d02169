// The bridge's queue and dispatch behind a fake web view: the sender check,
// one request per turn of the loop in arrival order, request ids, host
// commands through their facility, and exactly one reply per message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/host/bridge.h"
#include "desktop/host/origin.h"
#include "desktop/host/page_host.h"
#include "fake_web_view.h"

namespace tarnix::host {
namespace {

using nlohmann::json;
using testing::FakeWebView;

const std::string kPage = std::string(kPageOrigin) + "/index.html";

struct Recorder {
  std::vector<std::string> ran;      // application commands, as the handler saw them
  std::vector<std::string> replies;  // reply messages, as the page got them
  ReplySink sink() {
    return [this](std::string message) { replies.push_back(std::move(message)); };
  }
};

class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() : bridge_(desk_access_rules(), facilities(), handler()) { bridge_.attach(view_, &window_); }

  CommandHandler handler() {
    return [this](const CommandRequest& request) -> std::optional<CommandReply> {
      if (request.name.rfind("app_", 0) != 0) return std::nullopt;
      record_.ran.push_back(request.name);
      return CommandReply{true, R"({"name":")" + request.name + R"(","z":1,"a":2})"};
    };
  }

  std::vector<Facility> facilities() {
    Facility dialog{"dialog", "", {}};
    dialog.commands["open"] = [this](const FacilityContext& context, const json& args, Responder respond) {
      facility_window_ = context.window;
      if (args.value("drop", false)) return;  // drops its responder without a reply
      respond({true, json(args.value("title", "")).dump()});
    };
    return {dialog};
  }

  void send(const std::string& text, const std::string& source = kPage, const std::string& label = "main") {
    bridge_.receive(label, source, text, record_.sink());
  }

  int window_ = 0;
  void* facility_window_ = nullptr;
  FakeWebView view_;
  Recorder record_;
  Bridge bridge_;
};

TEST_F(BridgeTest, RequestsRunOnePerTurnInArrivalOrder) {
  send(R"({"cmd":"app_first"})");
  send(R"({"cmd":"app_second"})");
  send(R"({"cmd":"app_third"})");
  // Nothing runs while the messages arrive; one turn is asked for.
  EXPECT_TRUE(record_.ran.empty());
  EXPECT_TRUE(record_.replies.empty());
  EXPECT_EQ(view_.tasks.size(), 1u);

  ASSERT_TRUE(view_.run_one());
  EXPECT_EQ(record_.ran, std::vector<std::string>{"app_first"});
  EXPECT_EQ(view_.tasks.size(), 1u);  // the next turn, for the next request
  EXPECT_EQ(view_.run_all(), 2);
  EXPECT_EQ(record_.ran, (std::vector<std::string>{"app_first", "app_second", "app_third"}));
  EXPECT_EQ(record_.replies, (std::vector<std::string>{
                                 R"({"ok":true,"value":{"name":"app_first","z":1,"a":2}})",
                                 R"({"ok":true,"value":{"name":"app_second","z":1,"a":2}})",
                                 R"({"ok":true,"value":{"name":"app_third","z":1,"a":2}})",
                             }));
  EXPECT_EQ(bridge_.waiting(), 0u);
}

TEST_F(BridgeTest, MessagesFromAnotherWindowOrOriginAreRefusedAtOnce) {
  const struct {
    std::string label;
    std::string source;
  } refused[] = {
      {"main", "http://example.com/"},
      {"main", std::string(kPageOrigin) + ".example/index.html"},
      {"main", "file:///tmp/index.html"},
      {"main", ""},
      {"other", kPage},
  };
  for (const auto& sender : refused) send(R"({"id":3,"cmd":"app_first"})", sender.source, sender.label);
  EXPECT_TRUE(view_.tasks.empty());
  EXPECT_TRUE(record_.ran.empty());
  const std::string expected = R"({"id":3,"ok":false,"error":)" + json(refused_sender_text()).dump() + "}";
  EXPECT_EQ(record_.replies, std::vector<std::string>(std::size(refused), expected));
}

TEST_F(BridgeTest, RepliesCarryTheirRequestsId) {
  send(R"({"id":41,"cmd":"app_first","args":{}})");
  send(R"({"id":42,"cmd":"nope"})");
  send("{\"id\":43,\"cmd\":\"app_first\",\"args\":" + std::string(200, '[') + std::string(200, ']') + "}");
  view_.run_all();
  EXPECT_EQ(record_.replies, (std::vector<std::string>{
                                 // The unreadable message is answered at once, before the queue runs.
                                 R"({"id":43,"ok":false,"error":"Malformed request to the desk"})",
                                 R"({"id":41,"ok":true,"value":{"name":"app_first","z":1,"a":2}})",
                                 R"({"id":42,"ok":false,"error":"Command nope not found"})",
                             }));
}

TEST_F(BridgeTest, HostCommandsGoToTheirFacilityWithTheWindow) {
  send(R"({"cmd":"plugin:dialog|open","args":{"title":"Pick"}})");
  send(R"({"cmd":"plugin:dialog|save","args":{}})");
  send(R"({"cmd":"plugin:dialog|open","args":{"drop":true}})");
  view_.run_all();
  EXPECT_EQ(facility_window_, &window_);
  EXPECT_EQ(record_.replies, (std::vector<std::string>{
                                 R"({"ok":true,"value":"Pick"})",
                                 R"({"ok":false,"error":"Command plugin:dialog|save not allowed"})",
                                 R"({"ok":false,"error":"The desk gave no reply"})",
                             }));
}

TEST_F(BridgeTest, RequestsWaitingWhenTheViewGoesDoNotRun) {
  send(R"({"cmd":"app_first"})");
  bridge_.detach();
  view_.run_all();
  EXPECT_TRUE(record_.ran.empty());
}

TEST(PageHost, GivesTheViewItsScriptsInOrderThenLoadsThePage) {
  AppContext context = create_app_context({});
  HostBuilder builder = HostBuilder::defaults();
  builder.facility({"shell", "shell();", {}});
  builder.facility({"quiet", "", {}});
  builder.facility({"dialog", "dialog();", {}});
  PageHost page(context, builder);
  FakeWebView view;
  page.attach(view, context.windows.at(0), "bridge();", nullptr);
  EXPECT_EQ(view.scripts, (std::vector<std::string>{"bridge();", "shell();", "dialog();"}));
  EXPECT_EQ(view.loaded, std::vector<std::string>{kPage});
  EXPECT_TRUE(page.navigation_allowed(kPage + "#/versions"));
  EXPECT_FALSE(page.navigation_allowed("file:///home/user/dropped.txt"));
}

}  // namespace
}  // namespace tarnix::host
