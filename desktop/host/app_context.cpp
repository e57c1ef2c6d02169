/*
 * Fills the program's settings: its fixed identity, one centered, non-resizable window `main` of
 * 1100 by 700, the built-in icon, the given page files and the desk's access rules.
 */
#include "desktop/host/app_context.h"

#include "tarnix/version.h"

namespace tarnix::host {

AppContext create_app_context(PageFiles page_files) {
  AppContext context;
  context.identity = {"Tarnix Desk", kVersion, "com.tarnix.app", "orvane-desktop"};

  WindowConfig main;
  main.label = "main";
  main.title = "Tarnix Desk";
  main.url = "index.html";
  main.width = 1100;
  main.height = 700;
  main.min_width = 900;
  main.min_height = 580;
  main.center = true;
  main.resizable = false;
  context.windows.push_back(main);

  context.icon = default_window_icon();
  context.page_files = page_files;
  context.access = desk_access_rules();
  return context;
}

}  // namespace tarnix::host
