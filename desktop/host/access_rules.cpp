/*
 * Decides which messages and command names the page may use. Any name that starts with the host
 * prefix is a host command and is split at its first bar into a family and a command. All other
 * names are application commands and pass unchecked. A host command passes only when it is well
 * formed and its full name is in the grant. The remaining functions give the refusal texts.
 */
#include "desktop/host/access_rules.h"

#include <algorithm>

#include "desktop/host/origin.h"

namespace tarnix::host {
namespace {
constexpr std::string_view kHostPrefix = "plugin:";
}

AccessRules desk_access_rules() { return {"main", {"plugin:dialog|open", "plugin:shell|open"}}; }

bool is_host_command(std::string_view name) { return name.substr(0, kHostPrefix.size()) == kHostPrefix; }

std::optional<PluginCommand> parse_plugin_command(std::string_view name) {
  if (!is_host_command(name)) return std::nullopt;
  std::string_view rest = name.substr(kHostPrefix.size());
  std::size_t bar = rest.find('|');
  // Both parts must be non-empty. "plugin:dialog|open" gives family "dialog", command "open".
  // "plugin:|open" and "plugin:dialog|" give none. "plugin:a|b|c" gives family "a", command "b|c".
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
  return PluginCommand{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

bool sender_allowed(const AccessRules& rules, std::string_view window_label, std::string_view page_uri) {
  return window_label == rules.window_label && is_page_origin(page_uri);
}

Access check_access(const AccessRules& rules, std::string_view name) {
  if (!is_host_command(name)) return Access::Application;
  // A malformed host name is refused before the grant is searched. The grant is then matched
  // exactly against the full name.
  if (!parse_plugin_command(name)) return Access::Refused;
  bool granted = std::find(rules.granted.begin(), rules.granted.end(), name) != rules.granted.end();
  return granted ? Access::Granted : Access::Refused;
}

std::string refused_sender_text() { return "Request refused: only the page of the window main may call the desk"; }

std::string refused_command_text(std::string_view name) { return "Command " + std::string(name) + " not allowed"; }

std::string unregistered_family_text(std::string_view family) { return "plugin " + std::string(family) + " not found"; }

}  // namespace tarnix::host
