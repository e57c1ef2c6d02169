#include "desktop/host/opener_scope.h"

#include <array>

#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/split.h"
#include "core/text/utf.h"

namespace tarnix::host {
namespace {

constexpr std::array<std::string_view, 4> kAddressPrefixes = {"mailto:", "tel:", "http://", "https://"};

// Documents whose viewers and editors run nothing: the only files the opener
// opens (the page opens config.json; a log or a note is as harmless). Every
// other type may run something on one system or another, so none is let
// through on a guess.
constexpr std::array<std::string_view, 4> kDocumentTypes = {".json", ".txt", ".log", ".md"};

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The prefix of the address, or an empty view.
std::string_view address_prefix(std::string_view target) {
  for (std::string_view prefix : kAddressPrefixes) {
    if (target.substr(0, prefix.size()) == prefix) return prefix;
  }
  return {};
}

// A word character and at least one more character that is not a line break.
bool address_rest_allowed(std::string_view rest) {
  if (rest.empty() || !text::is_valid_utf8(rest)) return false;
  const text::Decoded first = text::decode_utf8(rest, 0);
  if (!text::is_word_character(first.c)) return false;
  return rest.size() > first.length && rest[first.length] != '\n';
}

// Where the path's parts begin after its root ("C:\" or "/"); none when the
// path is not a local absolute one (a share's path is never looked at: that
// alone would reach the network).
std::optional<std::size_t> local_root_length(std::string_view path) {
  if (!platform::native().is_absolute(path)) return std::nullopt;
  if (is_separator(path[0])) {
    if (path.size() > 1 && is_separator(path[1])) return std::nullopt;  // "\\server\share", "//server/share"
    return 1;
  }
  return 3;  // a drive path
}

// Whether the path's form is one the opener may take, before the file system
// is asked anything.
bool local_path_allowed(std::string_view path, std::size_t start) {
  if (path.find(':', start) != std::string_view::npos) return false;  // an alternate data stream
  // Every component: none may end in a dot or a space.
  std::size_t i = start;
  while (i <= path.size()) {
    std::size_t end = i;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > i && (path[end - 1] == '.' || path[end - 1] == ' ')) return false;
    i = end + 1;
  }
  return true;
}

std::string document_types_text() {
  std::string out;
  for (std::size_t i = 0; i < kDocumentTypes.size(); ++i) {
    if (i > 0) out += i + 1 == kDocumentTypes.size() ? " and " : ", ";
    out += kDocumentTypes[i];
  }
  return out;
}

}  // namespace

bool is_document_type(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string type = text::to_lower(name.substr(dot));
  for (std::string_view t : kDocumentTypes)
    if (type == t) return true;
  return false;
}

Expected<OpenRequest, std::string> check_open_target(std::string_view target, const PathQuery& look_at) {
  const std::string refused = "Not allowed to open " + std::string(target);
  auto opens = [&](OpenerTarget kind, std::string_view opened) {
    return OpenRequest{std::string(target), kind, std::string(opened)};
  };
  if (target.find('\0') != std::string_view::npos) return unexpected(refused);
  if (std::string_view prefix = address_prefix(target); !prefix.empty()) {
    if (!address_rest_allowed(target.substr(prefix.size()))) return unexpected(refused);
    return opens(OpenerTarget::Address, target);
  }
  const std::optional<std::size_t> root = local_root_length(target);
  if (!root || !local_path_allowed(target, *root)) return unexpected(refused);
  // Without trailing separators, which would make the system follow a link
  // at the end; the root keeps its own.
  std::string_view path = text::trim_trailing_separators(target);
  if (path.size() < *root) path = target.substr(0, *root);
  const std::optional<PathFacts> facts = look_at(path);
  if (!facts) return unexpected("Could not open " + std::string(target) + ": no such file or folder");
  switch (facts->kind) {
    case PathKind::Folder: return opens(OpenerTarget::Folder, target);
    // Opening a folder runs nothing, wherever the link to it is.
    case PathKind::FolderLink: return opens(OpenerTarget::Folder, facts->folder);
    case PathKind::Link: return unexpected(refused + ": it is a link");
    case PathKind::Other: return unexpected(refused + ": it is not a file or a folder");
    case PathKind::File: break;
  }
  if (!is_document_type(text::last_path_part(path)))
    return unexpected(refused + ": only folders and " + document_types_text() + " files are opened");
  if (facts->executable) return unexpected(refused + ": it would run a program");
  return opens(OpenerTarget::File, target);
}

Expected<OpenRequest, std::string> read_open_request(const nlohmann::json& args, const PathQuery& look_at) {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    return unexpected(std::string("invalid args `path` for command `open`: expected a string"));
  }
  if (args.contains("with") && !args["with"].is_null()) {
    return unexpected(std::string("Opening with a named program is not allowed"));
  }
  return check_open_target(args["path"].get<std::string>(), look_at);
}

}  // namespace tarnix::host
