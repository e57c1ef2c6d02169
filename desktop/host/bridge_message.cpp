/*
 * Reads the page's request messages and writes reply messages. A request is parsed twice. First a
 * SAX pass builds nothing and stops at any nesting beyond kMaxRequestDepth. Only if that passes is
 * the text parsed into a value, from which `cmd` and `args` are taken. Replies either embed the
 * handler's body unchanged or carry an error text, and may be prefixed with an id read from the
 * raw request's start.
 */
#include "desktop/host/bridge_message.h"

#include <cstdint>
#include <utility>

namespace tarnix::host {
namespace {

using nlohmann::json;

// A parse that builds nothing and gives up as soon as the nesting is too deep
// (or the text is not JSON). The parser keeps its own stack, so any depth of
// input is safe to look at this way.
class DepthCheck : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The message's own object counts as depth 1, so 128 nested levels pass. The 129th start_object
  // or start_array returns false and ends the parse.
  bool enter() { return ++depth_ <= kMaxRequestDepth; }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

}  // namespace

std::optional<BridgeRequest> read_bridge_request(std::string_view text) {
  DepthCheck check;
  if (!json::sax_parse(text.begin(), text.end(), &check)) return std::nullopt;
  // With exceptions off, invalid text yields a discarded value. That is not an object, so it is
  // refused on the next line.
  json message = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::nullopt;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  BridgeRequest request{cmd->get<std::string>(), json::object()};
  if (auto args = message.find("args"); args != message.end()) request.args = std::move(*args);
  return request;
}

CommandReply malformed_request_reply() { return {false, "Malformed request to the desk"}; }

CommandReply command_not_found_reply(std::string_view name) {
  return {false, "Command " + std::string(name) + " not found"};
}

std::string reply_message(const CommandReply& reply) {
  // The body is checked with accept and spliced in unparsed, so its member order and number forms
  // reach the page unchanged.
  if (reply.ok && json::accept(reply.body)) return "{\"ok\":true,\"value\":" + reply.body + "}";
  const std::string& error = reply.ok ? std::string("The command's reply is not JSON") : reply.body;
  return "{\"ok\":false,\"error\":" + json(error).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
}

std::optional<std::uint64_t> leading_request_id(std::string_view text) {
  constexpr std::string_view kPrefix = "{\"id\":";
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::uint64_t id = 0;
  std::size_t digits = 0;
  for (std::size_t i = kPrefix.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (++digits > 15) return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  std::size_t end = kPrefix.size() + digits;
  // The digits must be followed by ',' or '}'. For {"id":42,"cmd":"x"} the digits are "42", end is
  // 8, and text[8] is ',', giving 42. "{\"id\":}" or sixteen digits give none.
  if (digits == 0 || end >= text.size() || (text[end] != ',' && text[end] != '}')) return std::nullopt;
  return id;
}

std::string reply_message(const CommandReply& reply, std::optional<std::uint64_t> id) {
  std::string message = reply_message(reply);
  if (!id) return message;
  // substr(1) drops the reply's opening brace. With id 7 the result is
  // {"id":7,"ok":true,"value":...}.
  return "{\"id\":" + std::to_string(*id) + "," + message.substr(1);
}

}  // namespace tarnix::host
