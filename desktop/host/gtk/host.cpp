// The desk's window host on GTK 3 and WebKitGTK: the window `main`, its web
// view behind the seam, and the main loop.
#include <memory>
#include <utility>

#include "desktop/host/bridge_script.h"
#include "desktop/host/gtk/gtk_host.h"
#include "desktop/host/gtk/webkit_view.h"
#include "desktop/host/host_platform.h"

namespace tarnix::host {
namespace {

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// Asks the window manager (through the Motif hints) for a window without
// resizing by its border.
void on_realize_without_border_resize(GtkWidget* window, gpointer data) {
  const auto& config = *static_cast<const WindowConfig*>(data);
  GdkWindow* surface = gtk_widget_get_window(window);
  int functions = GDK_FUNC_MOVE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
  if (config.minimizable) functions |= GDK_FUNC_MINIMIZE, decorations |= GDK_DECOR_MINIMIZE;
  if (config.maximizable) functions |= GDK_FUNC_MAXIMIZE, decorations |= GDK_DECOR_MAXIMIZE;
  if (config.closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(surface, static_cast<GdkWMFunction>(functions));
  if (config.decorations) gdk_window_set_decorations(surface, static_cast<GdkWMDecoration>(decorations));
}

class GtkPlatform final : public HostPlatform {
 public:
  GtkPlatform() : web_context_(webkit_web_context_new()) {}
  ~GtkPlatform() override {
    destroy_window();
    g_object_unref(web_context_);
  }
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  WebView& create_window(const WindowConfig& config, const WindowIcon* icon, WebViewEvents& view_events,
                         WindowEvents& window_events) override {
    // The page origin answers from the first window's page on.
    if (!origin_registered_) gtk::register_page_origin(web_context_, view_events);
    origin_registered_ = true;
    auto web_view = std::make_unique<gtk::WebKitView>(web_context_, view_events);
    GtkWidget* view = GTK_WIDGET(web_view->widget());
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The page is painted by the web process on the CPU, without composited
    // layers. Through the GL compositor the page's blurs and shadows (the
    // sidebar's glows, the panels' backdrop blur) cost about a third of the
    // time to the first frame where GL is rendered in software (a display
    // without a GPU, such as Xvfb or a remote session), while the CPU path
    // draws the same look, backdrop blur included, as fast as a bare page.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    window_events_ = &window_events;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window);
    gtk_window_set_title(win, config.title.c_str());
    // The window opens at its size, is never smaller than its smallest size
    // and has no largest size, so that it can be maximized. One that is not
    // resizable is so by its border only: the window manager is told to
    // offer no resizing (not among the window's functions, no resize
    // handles), while maximize, minimize and close stay as configured.
    gtk_window_set_default_size(win, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
    config_ = config;
    if (!config_.resizable) {
      g_signal_connect_after(window, "realize", G_CALLBACK(on_realize_without_border_resize), &config_);
    }
    if (config.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(win, config.decorations);
    gtk_window_set_deletable(win, config.closable);
    gtk_window_set_keep_above(win, config.always_on_top);
    gtk_window_set_skip_taskbar_hint(win, config.skip_taskbar);
    gtk_window_set_accept_focus(win, TRUE);
    gtk_window_set_focus_on_map(win, config.focus);
    if (icon) {
      GdkPixbuf* pixbuf = icon_pixbuf(*icon);
      gtk_window_set_icon(win, pixbuf);
      g_object_unref(pixbuf);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);

    window_ = window;
    view_ = std::move(web_view);
    if (config.fullscreen) gtk_window_fullscreen(win);
    if (config.maximized) gtk_window_maximize(win);
    if (config.visible) {
      gtk_widget_show_all(window);
      if (config.focus) gtk_window_present(win);
    }
    return *view_;
  }

  void* native_window() const override { return window_; }
  const std::string& bridge_script() const override { return host::bridge_script(); }

  void destroy_window() override {
    if (window_) gtk_widget_destroy(window_);  // on_window_destroyed follows
  }

  void post(std::function<void()> task) override { gtk::post_to_main(std::move(task)); }

  int run_loop(std::function<void()> started) override {
    started_ = std::move(started);
    g_idle_add(
        [](gpointer data) -> gboolean {
          static_cast<GtkPlatform*>(data)->started_();
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    return status_;
  }

  void end_loop(int status) override {
    status_ = status;
    gtk_main_quit();
  }

  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* web_view() const { return view_ ? view_->widget() : nullptr; }

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& self = *static_cast<GtkPlatform*>(data);
    if (event == WEBKIT_LOAD_FINISHED && self.window_events_) self.window_events_->page_loaded();
  }

  static void on_window_destroyed(GtkWidget*, gpointer data) {
    auto& self = *static_cast<GtkPlatform*>(data);
    self.window_ = nullptr;
    if (self.window_events_) self.window_events_->window_destroyed();
    self.view_.reset();
  }

  WebKitWebContext* web_context_;
  bool origin_registered_ = false;
  WindowConfig config_;  // read when the window is realized
  WindowEvents* window_events_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<gtk::WebKitView> view_;
  std::function<void()> started_;
  int status_ = 0;
};

}  // namespace

std::unique_ptr<Host> HostBuilder::build(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) throw HostError("the display could not be opened");
  g_set_application_name(context.identity.product_name.c_str());
  return Host::make(*this, std::move(context), std::make_unique<GtkPlatform>());
}

GtkWindow* gtk::main_window(const Host& host) { return static_cast<GtkPlatform&>(host.platform()).window(); }

WebKitWebView* gtk::main_web_view(const Host& host) { return static_cast<GtkPlatform&>(host.platform()).web_view(); }

}  // namespace tarnix::host
