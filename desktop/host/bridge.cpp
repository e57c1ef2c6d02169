#include "desktop/host/bridge.h"

#include <memory>
#include <optional>
#include <utility>

#include "desktop/host/bridge_message.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

// Sends the one reply of a message; a reply that never came (a facility that
// dropped its responder) is sent as an error when the last holder lets go.
class OneReply {
 public:
  OneReply(ReplySink sink, std::optional<std::uint64_t> id) : sink_(std::move(sink)), id_(id) {}
  ~OneReply() {
    if (!sent_) send({false, "The desk gave no reply"});
  }
  OneReply(const OneReply&) = delete;
  OneReply& operator=(const OneReply&) = delete;

  void send(const CommandReply& reply) {
    if (sent_) return;
    sent_ = true;
    sink_(reply_message(reply, id_));
  }

 private:
  ReplySink sink_;
  std::optional<std::uint64_t> id_;
  bool sent_ = false;
};

}  // namespace

Bridge::Bridge(AccessRules rules, std::vector<Facility> facilities, CommandHandler handler)
    : rules_(std::move(rules)), facilities_(std::move(facilities)), handler_(std::move(handler)) {}

void Bridge::attach(WebView& view, void* native_window) {
  view_ = &view;
  native_window_ = native_window;
  ++attachment_;
  scheduled_ = false;
  schedule();
}

void Bridge::detach() {
  view_ = nullptr;
  native_window_ = nullptr;
  ++attachment_;
  scheduled_ = false;
}

// A turn asked of an earlier web view does nothing.
void Bridge::schedule() {
  if (!view_ || scheduled_ || waiting_.empty()) return;
  scheduled_ = true;
  view_->run_after_paint([this, attachment = attachment_] {
    if (attachment == attachment_) run_next();
  });
}

void Bridge::receive(std::string_view window_label, std::string_view source_uri, std::string_view text,
                     ReplySink reply) {
  auto once = std::make_shared<OneReply>(std::move(reply), leading_request_id(text));
  Responder respond = [once](CommandReply answer) { once->send(answer); };

  if (!sender_allowed(rules_, window_label, source_uri)) {
    respond({false, refused_sender_text()});
    return;
  }
  std::optional<BridgeRequest> request = read_bridge_request(text);
  if (!request) {
    respond(malformed_request_reply());
    return;
  }
  // Each request runs later, after the window has drawn the frame it has, so
  // that a command that may take long does not hold up what is on screen.
  // One request per turn, in arrival order.
  waiting_.push_back([this, request = std::move(*request), respond]() mutable { run(request, respond); });
  schedule();
}

void Bridge::run_next() {
  scheduled_ = false;
  if (waiting_.empty()) return;
  std::function<void()> next = std::move(waiting_.front());
  waiting_.pop_front();
  next();
  schedule();
}

void Bridge::run_host_command(const std::string& name, const json& args, const Responder& respond) {
  std::optional<PluginCommand> parsed = parse_plugin_command(name);
  const Facility* facility = nullptr;
  for (const Facility& candidate : facilities_) {
    if (parsed && candidate.name == parsed->family) facility = &candidate;
  }
  if (!facility) {
    respond({false, unregistered_family_text(parsed ? parsed->family : name)});
    return;
  }
  auto command = facility->commands.find(parsed->command);
  if (command == facility->commands.end()) {
    respond(command_not_found_reply(name));
    return;
  }
  command->second(FacilityContext{native_window_}, args, respond);
}

void Bridge::run(BridgeRequest& request, const Responder& respond) {
  const std::string& name = request.name;
  try {
    switch (check_access(rules_, name)) {
      case Access::Application: {
        std::optional<CommandReply> answer =
            handler_ ? handler_(CommandRequest{name, std::move(request.args)}) : std::nullopt;
        respond(answer ? std::move(*answer) : command_not_found_reply(name));
        break;
      }
      case Access::Refused: respond({false, refused_command_text(name)}); break;
      case Access::Granted: run_host_command(name, request.args, respond); break;
    }
  } catch (const std::exception& error) {
    respond({false, error.what()});
  }
}

}  // namespace tarnix::host
