#include "desktop/host/bridge.h"

#include <optional>
#include <utility>

#include "desktop/host/bridge_message.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

// Sends the one reply of a message, unless the document that sent it has
// been replaced meanwhile; a reply that never came (a facility that dropped
// its responder) is sent as an error when the last holder lets go. Lives on
// the main thread.
class OneReply {
 public:
  OneReply(ReplySink sink, std::optional<std::uint64_t> id, std::shared_ptr<const std::uint64_t> document)
      : sink_(std::move(sink)), id_(id), current_(std::move(document)), document_(*current_) {}
  ~OneReply() {
    if (!sent_) send({false, "The desk gave no reply"});
  }
  OneReply(const OneReply&) = delete;
  OneReply& operator=(const OneReply&) = delete;

  void send(const CommandReply& reply) {
    if (sent_) return;
    sent_ = true;
    if (*current_ == document_) sink_(reply_message(reply, id_));
  }

 private:
  ReplySink sink_;
  std::optional<std::uint64_t> id_;
  std::shared_ptr<const std::uint64_t> current_;
  std::uint64_t document_;
  bool sent_ = false;
};

// Runs one application command through the handler, on the command thread.
CommandReply run_application_command(const CommandHandler& handler, CommandRequest request) {
  try {
    std::optional<CommandReply> answer = handler ? handler(request) : std::nullopt;
    return answer ? std::move(*answer) : command_not_found_reply(request.name);
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
}

}  // namespace

Bridge::Bridge(AccessRules rules, std::vector<Facility> facilities, CommandHandler handler, PostToMain post,
               ThreadSetup setup)
    : rules_(std::move(rules)),
      facilities_(std::move(facilities)),
      handler_(std::move(handler)),
      post_(std::move(post)),
      commands_(std::move(setup)) {}

Bridge::~Bridge() = default;

void Bridge::attach(void* native_window) { native_window_ = native_window; }

void Bridge::receive(std::string_view window_label, std::string_view source_uri, std::string_view text,
                     ReplySink reply) {
  if (closed_) return;
  auto once = std::make_shared<OneReply>(std::move(reply), leading_request_id(text), document_);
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
  try {
    switch (check_access(rules_, request->name)) {
      case Access::Application: {
        CommandRequest command{std::move(request->name), std::move(request->args)};
        queue(std::move(respond), [this, command = std::move(command)]() mutable {
          return run_application_command(handler_, std::move(command));
        });
        break;
      }
      // Answered in its turn, as an application command would be.
      case Access::Refused:
        queue(std::move(respond), [text = refused_command_text(request->name)] { return CommandReply{false, text}; });
        break;
      case Access::Granted: run_host_command(request->name, request->args, respond); break;
    }
  } catch (const std::exception& error) {
    respond({false, error.what()});
  }
}

// The work runs on the command thread; its reply is posted back here, where
// the responder lives. Replies come back in the order the work ran.
void Bridge::queue(Responder respond, std::function<CommandReply()> work) {
  const std::uint64_t number = ++next_command_;
  replies_due_.emplace(number, std::move(respond));
  ++in_flight_;
  commands_.push([this, number, work = std::move(work)] {
    CommandReply reply = work();
    post_([bridge = std::weak_ptr<Bridge*>(self_), number, reply = std::move(reply)]() mutable {
      if (auto alive = bridge.lock()) (*alive)->command_done(number, std::move(reply));
    });
  });
}

void Bridge::command_done(std::uint64_t number, CommandReply reply) {
  --in_flight_;
  auto due = replies_due_.find(number);
  if (due != replies_due_.end()) {
    Responder respond = std::move(due->second);
    replies_due_.erase(due);
    respond(std::move(reply));
  }
  if (closed_ && in_flight_ == 0 && after_close_) {
    std::function<void()> then = std::move(after_close_);
    after_close_ = nullptr;
    then();
  }
}

// What waits belongs to the document that is gone: it neither runs nor gets
// a reply, and neither does what runs now or a facility still at work.
void Bridge::forget_document() {
  in_flight_ -= commands_.drop_waiting();
  ++*document_;
  replies_due_.clear();
}

void Bridge::document_started() {
  if (!closed_) forget_document();
}

void Bridge::close(std::function<void()> then) {
  if (closed_) return;
  closed_ = true;
  forget_document();
  native_window_ = nullptr;
  if (in_flight_ == 0) {
    if (then) then();
    return;
  }
  after_close_ = std::move(then);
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

}  // namespace tarnix::host
