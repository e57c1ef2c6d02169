// Matches a command name, reads its arguments, runs its body and writes the
// reply.
#include <array>
#include <exception>
#include <string_view>

#include "desktop/commands/args.h"
#include "desktop/commands/bodies.h"
#include "desktop/commands/dispatch.h"
#include "desktop/commands/replies.h"

namespace tarnix::desktop {

namespace {

CommandReply success(const ReplyJson& value) {
  std::string text;
  try {
    text = write_reply(value);
  } catch (const std::exception& e) {
    return CommandReply{false, e.what()};
  }
  return CommandReply{true, std::move(text)};
}

CommandReply failure(std::string text) { return CommandReply{false, std::move(text)}; }

// The reply of a body's result: its JSON, or its error text.
template <typename T>
CommandReply reply(BodyResult<T>&& result) {
  if (!result) return failure(std::move(result).error());
  if constexpr (std::is_void_v<T>) {
    return success(nullptr);
  } else {
    return success(to_reply(*result));
  }
}

using Handler = CommandReply (*)(const Args&);

CommandReply answer_list_versions(const Args&) { return reply(list_versions()); }

CommandReply answer_add_jdk(const Args& args) {
  auto alias = args.text("alias");
  if (!alias) return failure(alias.error());
  auto path = args.text("path");
  if (!path) return failure(path.error());
  return reply(add_jdk(*alias, *path));
}

// The commands whose only argument is `alias`.
template <auto Body>
CommandReply answer_with_alias(const Args& args) {
  auto alias = args.text("alias");
  if (!alias) return failure(alias.error());
  return reply(Body(*alias));
}

// The commands whose only argument is `path`.
template <auto Body>
CommandReply answer_with_path(const Args& args) {
  auto path = args.text("path");
  if (!path) return failure(path.error());
  return reply(Body(*path));
}

CommandReply answer_get_env_status(const Args&) { return reply(get_env_status()); }

CommandReply answer_scan_jdks(const Args&) { return success(to_reply(scan_jdks())); }

CommandReply answer_add_discovered_jdk(const Args& args) {
  auto path = args.text("path");
  if (!path) return failure(path.error());
  auto suggested = args.text("suggestedAlias");
  if (!suggested) return failure(suggested.error());
  return reply(add_discovered_jdk(*path, *suggested));
}

CommandReply answer_add_all_discovered(const Args& args) {
  auto jdks = args.jdks("jdks");
  if (!jdks) return failure(jdks.error());
  return reply(add_all_discovered(*jdks));
}

CommandReply answer_run_diagnostics(const Args&) { return success(to_reply(run_diagnostics())); }

CommandReply answer_get_config_path(const Args&) { return reply(get_config_path()); }

CommandReply answer_get_config_dir(const Args&) { return reply(get_config_dir()); }

CommandReply answer_import_java_home(const Args&) {
  auto candidate = import_java_home();
  if (!candidate) return success(nullptr);
  return success(to_reply(*candidate));
}

CommandReply answer_get_current_alias(const Args&) { return reply(get_current_alias()); }

CommandReply answer_get_suggested_alias(const Args& args) {
  auto path = args.text("path");
  if (!path) return failure(path.error());
  auto version = args.optional_text("version");
  if (!version) return failure(version.error());
  return success(get_suggested_alias(*path, *version));
}

struct Command {
  std::string_view name;
  Handler answer;
};

constexpr std::array<Command, 18> kCommands = {{
    {"list_versions", answer_list_versions},
    {"add_jdk", answer_add_jdk},
    {"remove_jdk", answer_with_alias<remove_jdk>},
    {"use_jdk", answer_with_alias<use_jdk>},
    {"verify_jdk", answer_with_alias<verify_jdk>},
    {"refresh_jdk", answer_with_alias<refresh_jdk>},
    {"get_env_status", answer_get_env_status},
    {"scan_jdks", answer_scan_jdks},
    {"add_discovered_jdk", answer_add_discovered_jdk},
    {"add_all_discovered", answer_add_all_discovered},
    {"run_diagnostics", answer_run_diagnostics},
    {"get_config_path", answer_get_config_path},
    {"get_config_dir", answer_get_config_dir},
    {"import_java_home", answer_import_java_home},
    {"get_current_alias", answer_get_current_alias},
    {"validate_jdk_path", answer_with_path<validate_jdk_path>},
    {"probe_jdk_metadata", answer_with_path<probe_jdk_metadata>},
    {"get_suggested_alias", answer_get_suggested_alias},
}};

}  // namespace

std::optional<CommandReply> dispatch_command(const CommandRequest& request) {
  // Exact comparison: same length and same bytes.
  for (const Command& command : kCommands) {
    if (request.name != command.name) continue;
    try {
      return command.answer(Args(command.name, request));
    } catch (const std::exception& e) {
      return failure(e.what());
    } catch (...) {
      return failure("Unexpected failure in command " + request.name);
    }
  }
  return std::nullopt;
}

}  // namespace tarnix::desktop
