// The desktop program's built-in settings: identity, the window `main`, the
// page's entry, the window icon, the page files and the page's access rules.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "desktop/host/access_rules.h"
#include "desktop/host/page_files.h"

namespace tarnix::host {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // a key of the page files, without its leading "/"
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool center = false;
  bool resizable = true;
  bool maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool visible = true, focus = true;
  bool fullscreen = false, maximized = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool javascript_disabled = false;
};

struct WindowIcon {
  int width = 0, height = 0;
  std::span<const unsigned char> rgba;  // width * height * 4 bytes
};

struct AppContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  WindowIcon icon;
  PageFiles page_files;
  AccessRules access;
};

// The application icon's 32 x 32 image as raw RGBA (built in).
WindowIcon default_window_icon();

// Builds the settings from fixed data and the given page files.
AppContext create_app_context(PageFiles page_files);

}  // namespace tarnix::host
