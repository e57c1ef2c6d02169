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

std::string os_error_description(std::string_view message, std::uint32_t code) {
  std::string out(message);
  out += " (os error ";
  out += std::to_string(code);
  out += ')';
  return out;
}

std::string reg_string_data(std::u16string_view units) {
  std::string bytes((units.size() + 1) * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return bytes;
}

std::u16string reg_string_units(std::string_view data) {
  std::u16string units;
  units.reserve(data.size() / 2);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                          (static_cast<unsigned char>(data[i + 1]) << 8)));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  return units;
}

Platform& current() { return g_current ? *g_current : native(); }

void set_current(Platform* p) { g_current = p; }

}  // namespace tarnix::platform
