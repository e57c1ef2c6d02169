#include <cstddef>

#include "desktop/host/app_context.h"

namespace tarnix::host {

// Generated from icons/icon-32.rgba at build time.
extern const unsigned char kWindowIconRgba[];
extern const std::size_t kWindowIconRgba_size;

WindowIcon default_window_icon() { return {32, 32, {kWindowIconRgba, kWindowIconRgba_size}}; }

}  // namespace tarnix::host
