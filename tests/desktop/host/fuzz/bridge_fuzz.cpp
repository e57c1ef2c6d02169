// Feeds arbitrary message texts to the host's side of the bridge, as the page
// would post them: the request is read (or refused), routed by the access
// rules, answered by the real command layer on a fake machine, and written as
// the reply message. Nothing may crash, and every reply message must be JSON
// of the form the page's call function unpacks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/commands/dispatch.h"
#include "desktop/host/access_rules.h"
#include "desktop/host/bridge_message.h"
#include "tests/support/fake_platform.h"

namespace {

using tarnix::host::CommandReply;

void check(bool ok) {
  if (!ok) std::abort();
}

CommandReply answer(std::string_view text) {
  using namespace tarnix::host;
  std::optional<BridgeRequest> request = read_bridge_request(text);
  if (!request) return malformed_request_reply();
  switch (check_access(desk_access_rules(), request->name)) {
    case Access::Application: {
      std::optional<CommandReply> reply =
          tarnix::desktop::dispatch_command(CommandRequest{request->name, std::move(request->args)});
      return reply ? std::move(*reply) : command_not_found_reply(request->name);
    }
    case Access::Refused: return {false, refused_command_text(request->name)};
    case Access::Granted:
      // The two facilities need the window; their answers are not in question here.
      return {true, "null"};
  }
  return {false, ""};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  tarnix::testing::FakePlatform fake;
  fake.add_jdk("C:\\Java\\jdk-21", std::string("JAVA_VERSION=\"21.0.1\"\nIMPLEMENTOR=\"Oracle\"\n"));
  fake.add_jdk("C:\\Java\\jdk-17");
  fake.env["JAVA_HOME"] = "C:\\Java\\jdk-21";
  fake.add_file(
      "C:\\Users\\tester\\AppData\\Roaming\\tarnix\\config.json",
      R"({"current":"java21","versions":{"java21":{"path":"C:\\Java\\jdk-21","detected_version":"21.0.1","vendor":"Oracle"}}})");
  tarnix::platform::ScopedPlatform scope(fake);

  CommandReply reply = answer(text);
  std::string message = tarnix::host::reply_message(reply);
  auto parsed = nlohmann::ordered_json::parse(message, nullptr, /*allow_exceptions=*/false);
  check(parsed.is_object() && parsed.size() == 2 && parsed.begin().key() == "ok" && parsed["ok"].is_boolean());
  if (parsed["ok"] == true) {
    // The command's JSON, exactly as the command layer wrote it.
    check(reply.ok && parsed.contains("value") && message == "{\"ok\":true,\"value\":" + reply.body + "}");
  } else {
    check(parsed.contains("error") && parsed["error"].is_string());
  }
  return 0;
}
