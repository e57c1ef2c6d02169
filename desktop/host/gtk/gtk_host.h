// The GTK host's window and web view, for programs that drive the desk from
// outside its page (the test driver).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/host/host.h"

namespace tarnix::host::gtk {

GtkWindow* main_window(const Host& host);        // null before the window exists
WebKitWebView* main_web_view(const Host& host);  // null before the window exists

}  // namespace tarnix::host::gtk
