// The bridge behind a fake web view and a test-driven main queue: the sender
// check, application commands on the command thread one at a time in
// arrival order with their replies back on the main thread, request ids,
// host commands through their facility, exactly one reply per message,
// replies dropped when the document that asked is replaced, and a close that
// waits for the command running.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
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
using testing::MainQueue;

const std::string kPage = std::string(kPageOrigin) + "/index.html";

// Holds the command "app_hold" until the test lets it go.
class Hold {
 public:
  void enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  // Waits until the command is held (the limit only guards against a hang).
  bool wait_entered() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return entered_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() : bridge_(desk_access_rules(), facilities(), handler(), main_.poster()) { bridge_.attach(&window_); }
  ~BridgeTest() override { hold_.release(); }

  CommandHandler handler() {
    return [this](const CommandRequest& request) -> std::optional<CommandReply> {
      if (request.name.rfind("app_", 0) != 0) return std::nullopt;
      const int running = ++running_;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ran_.push_back(request.name);
        most_at_once_ = std::max(most_at_once_, running);
        on_main_thread_ = on_main_thread_ || std::this_thread::get_id() == main_thread_;
      }
      if (request.name == "app_hold") hold_.enter();
      if (request.name == "app_throw") throw std::runtime_error("the command broke");
      --running_;
      return CommandReply{true, R"({"name":")" + request.name + R"(","z":1,"a":2})"};
    };
  }

  std::vector<Facility> facilities() {
    Facility dialog{"dialog", "", {}};
    dialog.commands["open"] = [this](const FacilityContext& context, const json& args, Responder respond) {
      facility_window_ = context.window;
      facility_on_main_thread_ = std::this_thread::get_id() == main_thread_;
      if (args.value("drop", false)) return;  // drops its responder without a reply
      if (args.value("later", false)) {
        later_ = std::move(respond);
        return;
      }
      respond({true, json(args.value("title", "")).dump()});
    };
    return {dialog};
  }

  void send(const std::string& text, const std::string& source = kPage, const std::string& label = "main") {
    bridge_.receive(label, source, text, [this](std::string message) { replies_.push_back(std::move(message)); });
  }

  // Runs the main queue until the page has `count` replies. Replies come
  // back in the order the commands ran, so once a reply is there, whatever
  // the commands before it gave back has been handled.
  bool replies_reach(std::size_t count) {
    return main_.run_until([this, count] { return replies_.size() >= count; });
  }

  std::vector<std::string> ran() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ran_;
  }

  static std::string value_reply(const std::string& name, const std::string& id = "") {
    std::string reply = "{";
    if (!id.empty()) reply.append(R"("id":)").append(id).append(",");
    return reply.append(R"("ok":true,"value":{"name":")").append(name).append(R"(","z":1,"a":2}})");
  }

  const std::thread::id main_thread_ = std::this_thread::get_id();
  int window_ = 0;
  void* facility_window_ = nullptr;
  bool facility_on_main_thread_ = false;
  Responder later_;
  Hold hold_;
  std::atomic<int> running_{0};
  std::mutex mutex_;
  std::vector<std::string> ran_;
  int most_at_once_ = 0;
  bool on_main_thread_ = false;
  std::vector<std::string> replies_;  // touched on the main thread alone
  MainQueue main_;
  Bridge bridge_;
};

TEST_F(BridgeTest, CommandsRunOffTheMainThreadOneAtATimeInArrivalOrder) {
  send(R"({"cmd":"app_hold"})");
  send(R"({"cmd":"app_second"})");
  send(R"({"cmd":"app_third"})");
  ASSERT_TRUE(hold_.wait_entered());
  // The first holds the command thread, not this one: this thread goes on,
  // and what came after waits.
  main_.run_posted();
  EXPECT_TRUE(replies_.empty());
  EXPECT_EQ(ran(), std::vector<std::string>{"app_hold"});

  hold_.release();
  ASSERT_TRUE(replies_reach(3));
  EXPECT_EQ(ran(), (std::vector<std::string>{"app_hold", "app_second", "app_third"}));
  EXPECT_EQ(most_at_once_, 1);
  EXPECT_FALSE(on_main_thread_);
  EXPECT_EQ(replies_,
            (std::vector<std::string>{value_reply("app_hold"), value_reply("app_second"), value_reply("app_third")}));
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
  const std::string expected = R"({"id":3,"ok":false,"error":)" + json(refused_sender_text()).dump() + "}";
  EXPECT_EQ(replies_, std::vector<std::string>(std::size(refused), expected));
  // Barrier: a command sent after them is the only one that ran.
  send(R"({"cmd":"app_last"})");
  ASSERT_TRUE(replies_reach(std::size(refused) + 1));
  EXPECT_EQ(ran(), std::vector<std::string>{"app_last"});
}

TEST_F(BridgeTest, RepliesCarryTheirRequestsId) {
  send(R"({"id":41,"cmd":"app_first","args":{}})");
  send(R"({"id":42,"cmd":"nope"})");
  send(R"({"id":44,"cmd":"app_throw"})");
  send("{\"id\":43,\"cmd\":\"app_first\",\"args\":" + std::string(200, '[') + std::string(200, ']') + "}");
  ASSERT_TRUE(replies_reach(4));
  EXPECT_EQ(replies_, (std::vector<std::string>{
                          // The unreadable message is answered at once, before the commands ran.
                          R"({"id":43,"ok":false,"error":"Malformed request to the desk"})",
                          value_reply("app_first", "41"),
                          R"({"id":42,"ok":false,"error":"Command nope not found"})",
                          R"({"id":44,"ok":false,"error":"the command broke"})",
                      }));
}

TEST_F(BridgeTest, GrantedHostCommandsRunAtOnceOnTheMainThreadRefusedOnesInTheirTurn) {
  send(R"({"cmd":"app_hold"})");
  ASSERT_TRUE(hold_.wait_entered());
  // A command that holds the command thread holds no granted host command up.
  send(R"({"cmd":"plugin:dialog|open","args":{"title":"Pick"}})");
  send(R"({"cmd":"plugin:dialog|save","args":{}})");
  send(R"({"cmd":"plugin:dialog|open","args":{"drop":true}})");
  EXPECT_EQ(facility_window_, &window_);
  EXPECT_TRUE(facility_on_main_thread_);
  EXPECT_EQ(replies_, (std::vector<std::string>{
                          R"({"ok":true,"value":"Pick"})",
                          R"({"ok":false,"error":"The desk gave no reply"})",
                      }));
  hold_.release();
  ASSERT_TRUE(replies_reach(4));
  EXPECT_EQ(replies_, (std::vector<std::string>{
                          R"({"ok":true,"value":"Pick"})",
                          R"({"ok":false,"error":"The desk gave no reply"})",
                          value_reply("app_hold"),
                          R"({"ok":false,"error":"Command plugin:dialog|save not allowed"})",
                      }));
}

TEST_F(BridgeTest, ANewDocumentGetsNothingTheDocumentBeforeAsked) {
  send(R"({"id":1,"cmd":"app_hold"})");
  send(R"({"id":2,"cmd":"app_waiting"})");
  send(R"({"id":3,"cmd":"plugin:dialog|open","args":{"later":true}})");
  ASSERT_TRUE(hold_.wait_entered());
  bridge_.document_started();  // a reload: the new document counts from 1 again
  send(R"({"id":1,"cmd":"app_new"})");
  hold_.release();
  ASSERT_TRUE(replies_reach(1));  // the new document's, after what the old one's command gave back
  later_({true, "\"late\""});     // the facility answers the old document at last
  later_ = nullptr;
  // What waited never ran; what ran, and the facility, answered nobody.
  EXPECT_EQ(ran(), (std::vector<std::string>{"app_hold", "app_new"}));
  EXPECT_EQ(replies_, std::vector<std::string>{value_reply("app_new", "1")});
}

TEST_F(BridgeTest, ACloseWaitsForTheCommandRunningDropsTheRestAndSendsNothing) {
  send(R"({"id":1,"cmd":"app_hold"})");
  send(R"({"id":2,"cmd":"app_waiting"})");
  ASSERT_TRUE(hold_.wait_entered());
  bool ended = false;
  bridge_.close([&] { ended = true; });
  main_.run_posted();
  EXPECT_FALSE(ended) << "closed while the command ran";
  send(R"({"id":3,"cmd":"app_after"})");  // a message after the close is ignored
  hold_.release();
  ASSERT_TRUE(main_.run_until([&] { return ended; }));
  EXPECT_EQ(ran(), std::vector<std::string>{"app_hold"});
  EXPECT_EQ(running_, 0) << "the command had not returned";
  EXPECT_TRUE(replies_.empty());
}

TEST_F(BridgeTest, ACloseWithNothingRunningEndsAtOnce) {
  send(R"({"cmd":"app_first"})");
  ASSERT_TRUE(replies_reach(1));
  bool ended = false;
  bridge_.close([&] { ended = true; });
  EXPECT_TRUE(ended);
}

TEST(PageHost, GivesTheViewItsScriptsInOrderThenLoadsThePage) {
  AppContext context = create_app_context({});
  HostBuilder builder = HostBuilder::defaults();
  builder.facility({"shell", "shell();", {}});
  builder.facility({"quiet", "", {}});
  builder.facility({"dialog", "dialog();", {}});
  MainQueue main;
  PageHost page(context, builder, main.poster());
  FakeWebView view;
  page.attach(view, context.windows.at(0), "bridge();", nullptr);
  EXPECT_EQ(view.scripts, (std::vector<std::string>{"bridge();", "shell();", "dialog();"}));
  EXPECT_EQ(view.loaded, std::vector<std::string>{kPage});
  EXPECT_TRUE(page.navigation_allowed(kPage + "#/versions"));
  EXPECT_FALSE(page.navigation_allowed("file:///home/user/dropped.txt"));
}

}  // namespace
}  // namespace tarnix::host
