// The application commands as the host carries them between the page and the
// program's handler: the request, its one reply, and the handler itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace tarnix::host {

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
  // ok: the result as compact JSON text, handed to the page as written;
  // otherwise the error text.
  std::string body;
};

// The handler of application commands: a reply, or none when it does not
// know the name (the host then answers "Command {name} not found").
using CommandHandler = std::function<std::optional<CommandReply>(const CommandRequest&)>;

}  // namespace tarnix::host
