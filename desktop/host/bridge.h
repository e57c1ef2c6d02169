// The command bridge: takes the page's messages, checks the sender and the
// access rules, and runs each request, on the main thread, one at a time in
// arrival order: an application command through the program's handler, a
// host command through its facility. Every message gets exactly one reply.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "desktop/host/access_rules.h"
#include "desktop/host/bridge_message.h"
#include "desktop/host/host.h"
#include "desktop/host/web_view.h"

namespace tarnix::host {

class Bridge {
 public:
  Bridge(AccessRules rules, std::vector<Facility> facilities, CommandHandler handler);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The web view whose loop runs the requests, and the window handed to the
  // facilities. Until then messages are answered but nothing runs.
  void attach(WebView& view, void* native_window);
  void detach();

  // A message of the page. `window_label` is the window whose web view got
  // it, `source_uri` the document that sent it.
  void receive(std::string_view window_label, std::string_view source_uri, std::string_view text, ReplySink reply);

  // Requests read but not yet run.
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void schedule();
  void run_next();
  void run(BridgeRequest& request, const Responder& respond);
  void run_host_command(const std::string& name, const nlohmann::json& args, const Responder& respond);

  AccessRules rules_;
  std::vector<Facility> facilities_;
  CommandHandler handler_;
  WebView* view_ = nullptr;
  void* native_window_ = nullptr;
  std::deque<std::function<void()>> waiting_;
  bool scheduled_ = false;
  unsigned attachment_ = 0;
};

}  // namespace tarnix::host
