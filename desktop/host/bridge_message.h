// The texts that cross the bridge: reading the page's request message and
// writing the reply message that the page's call function unpacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/host/app_command.h"

namespace tarnix::host {

// The deepest nesting of arrays and objects that a request message may have,
// the message's own object included. The page's requests nest four deep.
inline constexpr std::size_t kMaxRequestDepth = 128;

struct BridgeRequest {
  std::string name;
  nlohmann::json args;  // `args` as sent; an empty object when absent
};

// The request in a message {"cmd": NAME, "args": ARGS}; none when the text is
// not such an object or nests deeper than kMaxRequestDepth. A message that
// nests too deeply is refused before any of it is built.
std::optional<BridgeRequest> read_bridge_request(std::string_view text);

// The reply to a message that read_bridge_request refuses.
CommandReply malformed_request_reply();

// The reply to an application command that no handler knows.
CommandReply command_not_found_reply(std::string_view name);

// The reply message: {"ok":true,"value":BODY} with the body's JSON exactly as
// the handler wrote it (its members keep their order), or
// {"ok":false,"error":TEXT}. A success body that is not JSON becomes an error.
std::string reply_message(const CommandReply& reply);

// A bridge that has no reply channel of its own (WebView2's messages) tags
// each request with an id that its reply carries back. The page's script
// writes the id first, {"id":N,...}, so that even a message that cannot be
// read gets its reply: the id is taken from the text's beginning alone, as
// decimal digits (at most 15, so that it stays exact in JavaScript).
std::optional<std::uint64_t> leading_request_id(std::string_view text);

// The reply message with the id in front: {"id":N,"ok":...}; without an id,
// reply_message(reply).
std::string reply_message(const CommandReply& reply, std::optional<std::uint64_t> id);

}  // namespace tarnix::host
