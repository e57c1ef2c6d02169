#include "desktop/host/opener_scope.h"

#include <array>

#include <glib.h>

namespace tarnix::host {
namespace {

constexpr std::array<std::string_view, 4> kAddressPrefixes = {"mailto:", "tel:", "http://", "https://"};

// The prefix of the address, or an empty view.
std::string_view address_prefix(std::string_view target) {
  for (std::string_view prefix : kAddressPrefixes) {
    if (target.substr(0, prefix.size()) == prefix) return prefix;
  }
  return {};
}

bool address_allowed(std::string_view rest) {
  if (rest.empty()) return false;
  const char* start = rest.data();
  const char* end = start + rest.size();
  if (!g_utf8_validate(start, static_cast<gssize>(rest.size()), nullptr)) return false;
  gunichar first = g_utf8_get_char(start);
  if (!(g_unichar_isalnum(first) || first == '_')) return false;
  const char* second = g_utf8_next_char(start);
  // ".+" after the word character: at least one character that is not a line break.
  return second < end && *second != '\n';
}

}  // namespace

bool opener_target_is_address(std::string_view target) { return !address_prefix(target).empty(); }

bool opener_scope_allows(std::string_view target) {
  if (target.find('\0') != std::string_view::npos) return false;
  std::string_view prefix = address_prefix(target);
  if (!prefix.empty()) return address_allowed(target.substr(prefix.size()));
  return !target.empty() && target.front() == '/';
}

}  // namespace tarnix::host
