// Stand-in for the command layer when it is not part of the build: it knows
// no command, so every application command is answered "not found".
#include "desktop/commands/commands.h"

namespace tarnix::desktop {

std::optional<CommandReply> dispatch_command(const CommandRequest&) { return std::nullopt; }

CommandReply handle_command(const CommandRequest& request) {
  return {false, "Command " + request.name + " not found"};
}

}  // namespace tarnix::desktop
