// The command bridge: takes the page's requests, checks the sender and the
// access rules, and hands each request to the application's handler or to a
// facility. Every request gets exactly one reply.
#include <memory>

#include <nlohmann/json.hpp>

#include "desktop/host/access_rules.h"
#include "desktop/host/bridge_message.h"
#include "desktop/host/host_state.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
  ~PendingReply() {
    if (!sent_) send({false, "The desk gave no reply"});
    webkit_script_message_reply_unref(reply_);
    g_object_unref(js_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // The reply travels as its JSON text, which the page's call function
  // parses: a value built here would be rebuilt by WebKit's transport, which
  // does not keep the order of an object's members.
  void send(const CommandReply& reply) {
    if (sent_) return;
    sent_ = true;
    std::string text = reply_message(reply);
    JSCValue* value = jsc_value_new_string(js_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
  bool sent_ = false;
};

void run_host_command(Host::State& state, const std::string& name, const json& args, const Responder& respond) {
  std::optional<PluginCommand> parsed = parse_plugin_command(name);
  const Facility* facility = nullptr;
  for (const Facility& candidate : state.facilities) {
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
  command->second(FacilityContext{GTK_WINDOW(state.window)}, args, respond);
}

void run_request(Host::State& state, BridgeRequest& request, const Responder& respond) {
  const std::string& name = request.name;
  try {
    switch (check_access(state.context.access, name)) {
      case Access::Application: {
        std::optional<CommandReply> answer =
            state.handler ? state.handler(CommandRequest{name, std::move(request.args)}) : std::nullopt;
        respond(answer ? std::move(*answer) : command_not_found_reply(name));
        break;
      }
      case Access::Refused: respond({false, refused_command_text(name)}); break;
      case Access::Granted: run_host_command(state, name, request.args, respond); break;
    }
  } catch (const std::exception& error) {
    respond({false, error.what()});
  }
}

gboolean run_waiting_request(gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  std::function<void()> next = std::move(state.waiting_requests.front());
  state.waiting_requests.pop_front();
  next();
  if (!state.waiting_requests.empty()) return G_SOURCE_CONTINUE;
  state.request_source = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  Responder respond = [pending](CommandReply answer) { pending->send(answer); };

  const char* page_uri = state.web_view ? webkit_web_view_get_uri(state.web_view) : nullptr;
  if (!sender_allowed(state.context.access, state.window_label, page_uri ? page_uri : "")) {
    respond({false, refused_sender_text()});
    return TRUE;
  }

  std::optional<BridgeRequest> request;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    request = read_bridge_request(text);
    g_free(text);
  }
  if (!request) {
    respond(malformed_request_reply());
    return TRUE;
  }
  // Each request runs later, at the default idle priority: below the window's
  // redraws (GDK_PRIORITY_REDRAW), so the window draws the frame it has before
  // a command that may take long holds the main loop. One request per turn,
  // in arrival order.
  state.waiting_requests.push_back(
      [&state, request = std::move(*request), respond]() mutable { run_request(state, request, respond); });
  if (!state.request_source) state.request_source = g_idle_add(run_waiting_request, &state);
  return TRUE;
}

}  // namespace tarnix::host
