/*
 * Decides whether an address lies within the page origin.
 */
#include "desktop/host/origin.h"

namespace tarnix::host {

bool is_page_origin(std::string_view uri) {
  if (uri.substr(0, kPageOrigin.size()) != kPageOrigin) return false;
  if (uri.size() == kPageOrigin.size()) return true;
  char next = uri[kPageOrigin.size()];
  // Only a path, query or fragment may follow, so kPageOrigin + ":8080" fails.
  return next == '/' || next == '?' || next == '#';
}

}  // namespace tarnix::host
