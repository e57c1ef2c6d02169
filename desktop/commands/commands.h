// The desktop's application commands: the one handler the window host calls.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace tarnix::desktop {

// A raw byte payload, which the bridge can carry in place of JSON arguments.
struct BytesPayload {
  std::string bytes;
};

struct CommandRequest {
  std::string name;  // compared as bytes
  std::variant<nlohmann::json, BytesPayload> args = nlohmann::json::object();
};

struct CommandReply {
  bool ok = false;
  // ok: the result as compact JSON text; otherwise the error text.
  std::string body;
};

// Answers one of the 18 commands; none when the name is not one of them.
std::optional<CommandReply> dispatch_command(const CommandRequest& request);

// What the bridge sends back for any request: the dispatcher's reply, or
// "Command {name} not found".
CommandReply handle_command(const CommandRequest& request);

}  // namespace tarnix::desktop
