// The command bridge: takes the page's messages on the main thread, checks
// the sender and the access rules, and answers each with exactly one reply.
// Application commands run on the host's command thread, one at a time in
// arrival order, and their replies come back to the main thread before they
// reach the page (so do the refusals of host commands, in their turn); the
// host commands granted run at once on the main thread, through their
// facility. Replies belong to the document that asked: what is still
// waiting or comes back after the top document was replaced is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "desktop/host/access_rules.h"
#include "desktop/host/bridge_message.h"
#include "desktop/host/command_thread.h"
#include "desktop/host/host.h"
#include "desktop/host/web_view.h"

namespace tarnix::host {

class Bridge {
 public:
  // `post` carries the command thread's replies to the main thread; `setup`
  // is what the command thread needs of the platform.
  Bridge(AccessRules rules, std::vector<Facility> facilities, CommandHandler handler, PostToMain post,
         ThreadSetup setup = {});
  // Waits for the command running, if any (see close()).
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The window handed to the facilities.
  void attach(void* native_window);

  // A message of the page. `window_label` is the window whose web view got
  // it, `source_uri` the document that sent it.
  void receive(std::string_view window_label, std::string_view source_uri, std::string_view text, ReplySink reply);

  // The top frame has a new document: requests still waiting are dropped and
  // run no more, and no reply for an earlier document is sent.
  void document_started();

  // The window is gone: requests still waiting are dropped, no reply is sent
  // any more, and `then` runs on the main thread once no command runs (at
  // once when none does). Messages after this are ignored.
  void close(std::function<void()> then);

 private:
  void run_host_command(const std::string& name, const nlohmann::json& args, const Responder& respond);
  void queue(Responder respond, std::function<CommandReply()> work);
  void command_done(std::uint64_t number, CommandReply reply);
  void forget_document();

  AccessRules rules_;
  std::vector<Facility> facilities_;
  CommandHandler handler_;
  PostToMain post_;
  void* native_window_ = nullptr;
  // The current document's number: replies made for another are not sent.
  std::shared_ptr<std::uint64_t> document_ = std::make_shared<std::uint64_t>(0);
  std::map<std::uint64_t, Responder> replies_due_;  // by command number
  std::uint64_t next_command_ = 0;
  std::size_t in_flight_ = 0;  // handed to the command thread, reply not back yet
  bool closed_ = false;
  std::function<void()> after_close_;
  // Lets a reply posted by the command thread find this bridge, or not.
  std::shared_ptr<Bridge*> self_ = std::make_shared<Bridge*>(this);
  CommandThread commands_;  // last: its thread ends before the members above go
};

}  // namespace tarnix::host
