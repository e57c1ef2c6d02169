// The desktop's application commands: the one handler the window host calls.
#pragma once

#include <optional>

#include "desktop/host/app_command.h"

namespace tarnix::desktop {

using host::BytesPayload;
using host::CommandReply;
using host::CommandRequest;

// Answers one of the 18 commands; none when the name is not one of them
// (the host then answers that the command is not found).
std::optional<CommandReply> dispatch_command(const CommandRequest& request);

}  // namespace tarnix::desktop
