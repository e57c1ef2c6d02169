#include "core/platform/platform.h"

namespace tarnix::platform {
namespace {
Platform* g_current = nullptr;
}

std::string Platform::join(std::string_view base, std::string_view component) const {
  std::string out(base);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out.push_back(separator());
  out.append(component);
  return out;
}

Platform& current() { return g_current ? *g_current : native(); }

void set_current(Platform* p) { g_current = p; }

}  // namespace tarnix::platform
