// The command bridge: takes the page's requests, checks the sender and the
// access rules, and hands each request to the application's handler or to a
// facility. Every request gets exactly one reply.
#include <memory>

#include "desktop/host/access_rules.h"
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

  void send(const CommandReply& reply) {
    if (sent_) return;
    sent_ = true;
    json envelope;
    if (reply.ok) {
      json value = json::parse(reply.body, nullptr, false);
      if (value.is_discarded()) {
        envelope = {{"ok", false}, {"error", "The command's reply is not JSON"}};
      } else {
        envelope = {{"ok", true}, {"value", std::move(value)}};
      }
    } else {
      envelope = {{"ok", false}, {"error", reply.body}};
    }
    std::string text = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_from_json(js_, text.c_str());
    if (value) {
      webkit_script_message_reply_return_value(reply_, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply_, "The desk could not send its reply");
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
  bool sent_ = false;
};

CommandReply not_found(const std::string& name) { return {false, "Command " + name + " not found"}; }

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
    respond(not_found(name));
    return;
  }
  command->second(FacilityContext{GTK_WINDOW(state.window)}, args, respond);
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

  json request;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    request = json::parse(text, nullptr, false);
    g_free(text);
  }
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    respond({false, "Malformed request to the desk"});
    return TRUE;
  }
  std::string name = request["cmd"].get<std::string>();
  json args = request.contains("args") ? request["args"] : json::object();

  try {
    switch (check_access(state.context.access, name)) {
      case Access::Application: {
        std::optional<CommandReply> answer =
            state.handler ? state.handler(CommandRequest{name, std::move(args)}) : std::nullopt;
        respond(answer ? *answer : not_found(name));
        break;
      }
      case Access::Refused:
        respond({false, refused_command_text(name)});
        break;
      case Access::Granted:
        run_host_command(state, name, args, respond);
        break;
    }
  } catch (const std::exception& error) {
    respond({false, error.what()});
  }
  return TRUE;
}

}  // namespace tarnix::host
