#include "desktop/host/opener_scope.h"

#include <array>

#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/split.h"
#include "core/text/utf.h"

namespace tarnix::host {
namespace {

constexpr std::array<std::string_view, 4> kAddressPrefixes = {"mailto:", "tel:", "http://", "https://"};

// Types that run something when the system opens them: programs, scripts,
// shortcuts, installers, control panel and console items, registry files.
constexpr std::array<std::string_view, 21> kRunningTypes = {
    ".exe", ".com", ".bat", ".cmd", ".lnk", ".url", ".pif", ".scr", ".cpl", ".msc", ".msi",
    ".hta", ".js",  ".jse", ".vbs", ".vbe", ".wsf", ".wsh", ".ps1", ".reg", ".jar",
};

#ifdef _WIN32
constexpr bool kSlashRootedPaths = false;
#else
constexpr bool kSlashRootedPaths = true;
#endif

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

bool is_drive_path(std::string_view path) {
  return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
         is_separator(path[2]);
}

// Whether the path's form is one the opener may take, before the file system
// is asked anything (a share's path is never looked at: that alone would
// reach the network).
bool local_path_allowed(std::string_view path) {
  std::size_t start = 0;
  if (is_drive_path(path)) {
    start = 3;
  } else if (kSlashRootedPaths && !path.empty() && path[0] == '/') {
    start = 1;
  } else {
    return false;
  }
  if (start == 1 && path.size() > 1 && is_separator(path[1])) return false;  // "//server/share"
  if (path.find(':', start) != std::string_view::npos) return false;         // an alternate data stream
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

// The last component of a path, without trailing separators.
std::string_view file_name(std::string_view path) {
  path = text::trim_trailing_separators(path);
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool runs_when_opened(std::string_view name, std::string_view pathext) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string type = text::to_lower(name.substr(dot));
  for (std::string_view t : kRunningTypes)
    if (type == t) return true;
  for (std::string_view listed : text::split(pathext, ';')) {
    listed = text::trim(listed);
    if (!listed.empty() && text::to_lower(listed) == type) return true;
  }
  return false;
}

Expected<OpenerTarget, std::string> check_open_target(std::string_view target, const FolderQuery& is_folder,
                                                      std::string_view pathext) {
  const std::string refused = "Not allowed to open " + std::string(target);
  if (target.find('\0') != std::string_view::npos) return unexpected(refused);
  if (std::string_view prefix = address_prefix(target); !prefix.empty()) {
    if (!address_rest_allowed(target.substr(prefix.size()))) return unexpected(refused);
    return OpenerTarget::Address;
  }
  if (!local_path_allowed(target)) return unexpected(refused);
  const std::optional<bool> folder = is_folder(target);
  if (!folder) return unexpected("Could not open " + std::string(target) + ": no such file or folder");
  if (*folder) return OpenerTarget::Folder;
  if (runs_when_opened(file_name(target), pathext)) return unexpected(refused + ": it would run a program");
  return OpenerTarget::File;
}

Expected<OpenerTarget, std::string> check_open_target(std::string_view target) {
  platform::Platform& p = platform::native();
  const FolderQuery is_folder = [&p](std::string_view path) -> std::optional<bool> {
    auto info = p.metadata(path);
    if (!info) return std::nullopt;
    return info->is_directory;
  };
  return check_open_target(target, is_folder, p.get_env("PATHEXT").value_or(std::string()));
}

Expected<OpenRequest, std::string> read_open_request(const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string()) {
    return unexpected(std::string("invalid args `path` for command `open`: expected a string"));
  }
  if (args.contains("with") && !args["with"].is_null()) {
    return unexpected(std::string("Opening with a named program is not allowed"));
  }
  std::string target = args["path"].get<std::string>();
  auto kind = check_open_target(target);
  if (!kind) return pass_error(kind);
  return OpenRequest{std::move(target), *kind};
}

}  // namespace tarnix::host
