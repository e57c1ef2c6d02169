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
    // A write that throws becomes a failed reply carrying the exception's text rather than
    // escaping the dispatcher.
    return CommandReply{false, e.what()};
  }
  return CommandReply{true, std::move(text)};
}

CommandReply failure(std::string text) { return CommandReply{false, std::move(text)}; }

// The reply of a body's result: its JSON, or its error text.
template <typename T>
CommandReply reply(TextResult<T>&& result) {
  // The body's error text is the reply as it stands, with no prefix added.
  if (!result) return failure(std::move(result).error());
  if constexpr (std::is_void_v<T>) {
    // A body with no result answers ok with the JSON null value.
    return success(nullptr);
  } else {
    return success(to_reply(*result));
  }
}

using Handler = CommandReply (*)(const Args&);

CommandReply answer_list_versions(const Args&) { return reply(list_versions()); }

// Argument names, as the page sends them.
constexpr char kAlias[] = "alias";
constexpr char kPath[] = "path";
constexpr char kSuggestedAlias[] = "suggestedAlias";

// The commands whose arguments are required strings, read in this order: the
// first that cannot be read is the reply.
template <auto Body, const char* Key>
CommandReply answer_with_text(const Args& args) {
  // Key is a pointer template argument, so the argument names must be constexpr arrays like kAlias
  // rather than string literals.
  auto value = args.text(Key);
  if (!value) return failure(value.error());
  return reply(Body(*value));
}

template <auto Body, const char* First, const char* Second>
CommandReply answer_with_texts(const Args& args) {
  auto first = args.text(First);
  // Arguments are read in template order: if both are missing in add_jdk, only the alias error is
  // reported.
  if (!first) return failure(first.error());
  auto second = args.text(Second);
  if (!second) return failure(second.error());
  return reply(Body(*first, *second));
}

CommandReply answer_get_env_status(const Args&) { return reply(get_env_status()); }

// Scanning has no error path, so it is always an ok reply unless writing the JSON throws.
CommandReply answer_scan_jdks(const Args&) { return success(to_reply(scan_jdks())); }

CommandReply answer_add_all_discovered(const Args& args) {
  // The bodies see only records that parsed; one malformed record fails the whole command before
  // anything is added.
  auto jdks = args.jdks("jdks");
  if (!jdks) return failure(jdks.error());
  return reply(add_all_discovered(*jdks));
}

CommandReply answer_run_diagnostics(const Args&) { return success(to_reply(run_diagnostics())); }

CommandReply answer_get_config_path(const Args&) { return reply(get_config_path()); }

CommandReply answer_get_config_dir(const Args&) { return reply(get_config_dir()); }

CommandReply answer_import_java_home(const Args&) {
  auto candidate = import_java_home();
  // No candidate is still a success, answered as JSON null.
  if (!candidate) return success(nullptr);
  return success(to_reply(*candidate));
}

CommandReply answer_get_current_alias(const Args&) { return reply(get_current_alias()); }

CommandReply answer_get_suggested_alias(const Args& args) {
  auto path = args.text(kPath);
  if (!path) return failure(path.error());
  // An absent or null version reaches get_suggested_alias as none.
  auto version = args.optional_text("version");
  if (!version) return failure(version.error());
  // The suggested alias is a plain string, so it goes straight to success without to_reply.
  return success(get_suggested_alias(*path, *version));
}

// One table entry, pairing the exact command name with its handler.
struct Command {
  std::string_view name;
  Handler answer;
};

// The array length must match the number of entries; names are looked up linearly in this order.
constexpr std::array<Command, 18> kCommands = {{
    {"list_versions", answer_list_versions},
    {"add_jdk", answer_with_texts<add_jdk, kAlias, kPath>},
    {"remove_jdk", answer_with_text<remove_jdk, kAlias>},
    {"use_jdk", answer_with_text<use_jdk, kAlias>},
    {"verify_jdk", answer_with_text<verify_jdk, kAlias>},
    {"refresh_jdk", answer_with_text<refresh_jdk, kAlias>},
    {"get_env_status", answer_get_env_status},
    {"scan_jdks", answer_scan_jdks},
    {"add_discovered_jdk", answer_with_texts<add_discovered_jdk, kPath, kSuggestedAlias>},
    {"add_all_discovered", answer_add_all_discovered},
    {"run_diagnostics", answer_run_diagnostics},
    {"get_config_path", answer_get_config_path},
    {"get_config_dir", answer_get_config_dir},
    {"import_java_home", answer_import_java_home},
    {"get_current_alias", answer_get_current_alias},
    {"validate_jdk_path", answer_with_text<validate_jdk_path, kPath>},
    {"probe_jdk_metadata", answer_with_text<probe_jdk_metadata, kPath>},
    {"get_suggested_alias", answer_get_suggested_alias},
}};

}  // namespace

std::optional<CommandReply> dispatch_command(const CommandRequest& request) {
  // Exact comparison: same length and same bytes.
  for (const Command& command : kCommands) {
    // This compares std::string with string_view, so length and every byte must match;
    // "List_versions" or a trailing space matches nothing.
    if (request.name != command.name) continue;
    try {
      // Args borrows the table's name and the request only for the length of this call.
      return command.answer(Args(command.name, request));
    } catch (const std::exception& e) {
      return failure(e.what());
    } catch (...) {
      // A thrown non-std exception still gets a reply, naming the command that was asked for.
      return failure("Unexpected failure in command " + request.name);
    }
  }
  // Only an unknown name gives none; every matched command produces a reply.
  return std::nullopt;
}

}  // namespace tarnix::desktop
