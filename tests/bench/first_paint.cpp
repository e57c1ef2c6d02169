// First paint of a window: the time from the program's start until its
// window first shows page content, in two programs to compare:
//   first_paint desk     the real desk (host, facilities, command layer and
//                        embedded page, as orvane_desktop wires them)
//   first_paint trivial  a bare GTK window with one web view showing one
//                        small local page
// After every frame the window draws, the probe reads the window's pixels
// back from the X server; the first frame whose pixels are not all one colour
// (a blank web view is uniform) is the first paint. It prints
// {"program": ..., "first_paint_ms": ...} on standard output and exits 0,
// or exits 1 when nothing was painted within the time limit (--timeout
// SECONDS, default 60). Run under a display (Xvfb), with the Release build.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/commands/dispatch.h"
#include "desktop/host/facilities.h"
#include "desktop/host/gtk/gtk_host.h"
#include "desktop/host/host.h"
#include "desktop/host/page_files.h"
#include "desktop/host/startup.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

const char* g_program = "";

double elapsed_ms() { return std::chrono::duration<double, std::milli>(Clock::now() - kStart).count(); }

// True when the window's pixels differ somewhere (sampled on a grid).
bool shows_content(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return false;
  int width = gdk_window_get_width(window);
  int height = gdk_window_get_height(window);
  if (width <= 0 || height <= 0) return false;
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
  if (!pixels) return false;
  const guchar* data = gdk_pixbuf_read_pixels(pixels);
  int stride = gdk_pixbuf_get_rowstride(pixels);
  int channels = gdk_pixbuf_get_n_channels(pixels);
  bool differs = false;
  for (int y = 0; y < height && !differs; y += 4) {
    for (int x = 0; x < width && !differs; x += 4) {
      differs = std::memcmp(data + y * stride + x * channels, data, 3) != 0;
    }
  }
  g_object_unref(pixels);
  return differs;
}

void on_after_paint(GdkFrameClock*, gpointer widget) {
  if (!shows_content(GTK_WIDGET(widget))) return;
  std::printf("{\"program\":\"%s\",\"first_paint_ms\":%.1f}\n", g_program, elapsed_ms());
  std::fflush(stdout);
  std::_Exit(0);
}

// Watches the window's frames once it is realized.
void watch(GtkWidget* window) {
  auto start_watching = +[](GtkWidget* widget, gpointer) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), widget);
  };
  if (gtk_widget_get_realized(window)) {
    start_watching(window, nullptr);
  } else {
    g_signal_connect(window, "realize", G_CALLBACK(start_watching), nullptr);
  }
}

void arm_timeout(unsigned seconds) {
  g_timeout_add_seconds(
      seconds,
      +[](gpointer) -> gboolean {
        std::fprintf(stderr, "nothing was painted in time\n");
        std::_Exit(1);
      },
      nullptr);
}

constexpr const char* kTrivialPage =
    "<!doctype html><html><head><title>page</title></head>"
    "<body style=\"margin:0;background:#f8fafc;font:16px sans-serif\">"
    "<div style=\"width:240px;height:100vh;background:#0f172a;color:#fff;padding:16px\">Side</div>"
    "</body></html>";

int run_trivial(unsigned timeout) {
  if (!gtk_init_check(nullptr, nullptr)) return 101;
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(
      context, "page",
      +[](WebKitURISchemeRequest* request, gpointer) {
        GInputStream* stream = g_memory_input_stream_new_from_data(kTrivialPage, -1, nullptr);
        webkit_uri_scheme_request_finish(request, stream, -1, "text/html");
        g_object_unref(stream);
      },
      nullptr, nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  // Set up as the desk sets up its web view.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_size_request(view, 1100, 700);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "page://localhost/index.html");
  watch(window);
  gtk_widget_show_all(window);
  arm_timeout(timeout);
  gtk_main();
  return 1;
}

int run_desk(unsigned timeout) {
  using namespace tarnix;
  host::HostBuilder builder = host::HostBuilder::defaults();
  builder.facility(host::shell_facility());
  builder.facility(host::dialog_facility());
  builder.command_handler(&desktop::dispatch_command);
  std::unique_ptr<host::Host> desk;
  try {
    desk = builder.build(host::build_context_on_startup_thread(host::embedded_page_files()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the desk could not start: %s\n", error.what());
    return 101;
  }
  // The window is created at the loop's first idle turn; watch it from then.
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer data) -> gboolean {
        auto* host = static_cast<host::Host*>(data);
        if (!tarnix::host::gtk::main_window(*host)) return G_SOURCE_CONTINUE;
        watch(GTK_WIDGET(tarnix::host::gtk::main_window(*host)));
        return G_SOURCE_REMOVE;
      },
      desk.get(), nullptr);
  arm_timeout(timeout);
  desk->run();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned timeout = 60;
  std::string program;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      timeout = static_cast<unsigned>(std::atoi(argv[++i]));
    } else {
      program = argv[i];
    }
  }
  if (program == "trivial") {
    g_program = "trivial";
    return run_trivial(timeout);
  }
  if (program == "desk") {
    g_program = "desk";
    return run_desk(timeout);
  }
  std::fprintf(stderr, "usage: first_paint [--timeout SECONDS] desk|trivial\n");
  return 2;
}
