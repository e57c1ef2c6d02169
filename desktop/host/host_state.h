// Inside the host: what the window, the page origin and the bridge share.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "desktop/host/host.h"

namespace tarnix::host {

struct Host::State {
  AppContext context;
  std::vector<Facility> facilities;
  CommandHandler handler;
  std::function<void(Host&)> page_loaded;
  bool page_loaded_called = false;

  Host* self = nullptr;
  WebKitWebContext* web_context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::string window_label;
  int exit_status = 0;

  // Requests of the page waiting to run, in arrival order (bridge.cpp).
  std::deque<std::function<void()>> waiting_requests;
  guint request_source = 0;
};

// The page origin's request handler (page_scheme.cpp).
void serve_page_request(WebKitURISchemeRequest* request, gpointer state);

// The bridge's message handler (bridge.cpp).
gboolean on_bridge_message(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer state);

}  // namespace tarnix::host
