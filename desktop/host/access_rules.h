// What the page may call: every application command, and of the host's own
// commands ("plugin:FAMILY|COMMAND") only those in the grant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix::host {

struct AccessRules {
  std::string window_label;          // the one window whose page may call
  std::vector<std::string> granted;  // full names, e.g. "plugin:dialog|open"
};

// The grant of this program: window `main`, pages of the local origin, the
// `open` command of the folder picker and of the opener.
AccessRules desk_access_rules();

struct PluginCommand {
  std::string family;
  std::string command;
};

// "plugin:dialog|open" -> {dialog, open}; none for a name that is not of
// that form (an application command, or a malformed host command).
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

bool is_host_command(std::string_view name);  // begins with "plugin:"

// Whether a bridge message may be taken at all: it must come from the rules'
// window showing a page of the local origin.
bool sender_allowed(const AccessRules& rules, std::string_view window_label, std::string_view page_uri);

enum class Access { Application, Granted, Refused };

// Application names pass unchecked; host commands must be in the grant.
Access check_access(const AccessRules& rules, std::string_view name);

// The host's error texts.
std::string refused_sender_text();
std::string refused_command_text(std::string_view name);
std::string unregistered_family_text(std::string_view family);

}  // namespace tarnix::host
