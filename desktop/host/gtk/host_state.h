// Inside the GTK host: what the window, the page origin and the bridge share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/host/gtk/webkit_view.h"
#include "desktop/host/host.h"
#include "desktop/host/page_host.h"

namespace tarnix::host {

struct Host::State {
  AppContext context;
  std::function<void(Host&)> page_loaded;
  bool page_loaded_called = false;
  std::unique_ptr<PageHost> page;  // refers to `context`

  Host* self = nullptr;
  WebKitWebContext* web_context = nullptr;
  GtkWidget* window = nullptr;
  std::unique_ptr<gtk::WebKitView> view;
  int exit_status = 0;
};

}  // namespace tarnix::host
