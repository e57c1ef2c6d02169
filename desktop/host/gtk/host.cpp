// The desk's window host on GTK 3 and WebKitGTK: the window `main`, its web
// view behind the seam, and the main loop.
#include <iostream>

#include "desktop/host/bridge_script.h"
#include "desktop/host/gtk/gtk_host.h"
#include "desktop/host/gtk/host_state.h"

namespace tarnix::host {
namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  if (event != WEBKIT_LOAD_FINISHED || state.page_loaded_called || !state.page_loaded) return;
  state.page_loaded_called = true;
  state.page_loaded(*state.self);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  state.window = nullptr;
  // The loop ends once the command running, if any, has returned: the
  // program does not end in the middle of a switch or a save.
  state.page->close([] { gtk_main_quit(); });
  state.view.reset();
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
    return nullptr;
  }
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

void create_window(Host::State& state, const WindowConfig& config) {
  auto web_view = std::make_unique<gtk::WebKitView>(state.web_context, *state.page);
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
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window);
  gtk_window_set_title(win, config.title.c_str());
  // The window opens at its size, is never smaller than its smallest size and
  // has no largest size, so that it can be maximized. One that is not
  // resizable is so by its border only: the window manager is told to offer
  // no resizing (not among the window's functions, no resize handles), while
  // maximize, minimize and close stay as configured.
  gtk_window_set_default_size(win, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (!config.resizable) {
    g_signal_connect_after(window, "realize", G_CALLBACK(on_realize_without_border_resize),
                           const_cast<WindowConfig*>(&config));
  }
  if (config.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(win, config.decorations);
  gtk_window_set_deletable(win, config.closable);
  gtk_window_set_keep_above(win, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, config.skip_taskbar);
  gtk_window_set_accept_focus(win, TRUE);
  gtk_window_set_focus_on_map(win, config.focus);
  if (GdkPixbuf* icon = icon_pixbuf(state.context.icon)) {
    gtk_window_set_icon(win, icon);
    g_object_unref(icon);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), &state);

  state.window = window;
  state.view = std::move(web_view);

  if (config.fullscreen) gtk_window_fullscreen(win);
  if (config.maximized) gtk_window_maximize(win);
  state.page->attach(*state.view, config, bridge_script(), window);
  if (config.visible) {
    gtk_widget_show_all(window);
    if (config.focus) gtk_window_present(win);
  }
}

gboolean create_windows_when_running(gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  try {
    for (const WindowConfig& config : state.context.windows) {
      if (config.label == state.context.access.window_label) create_window(state, config);
    }
    if (!state.window) throw HostError("no window named " + state.context.access.window_label);
  } catch (const std::exception& error) {
    std::cerr << "Failed to setup app: " << error.what() << '\n';
    state.exit_status = 101;
    if (state.window) gtk_widget_destroy(state.window);
    gtk_main_quit();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

std::unique_ptr<Host> HostBuilder::build(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) throw HostError("the display could not be opened");
  auto state = std::make_unique<Host::State>();
  state->context = std::move(context);
  state->page_loaded = page_loaded_;
  state->page = std::make_unique<PageHost>(state->context, *this, gtk::post_to_main);
  g_set_application_name(state->context.identity.product_name.c_str());

  state->web_context = webkit_web_context_new();
  gtk::register_page_origin(state->web_context, *state->page);

  std::unique_ptr<Host> host(new Host(std::move(state)));
  host->state_->self = host.get();
  return host;
}

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Host> Host::from_state(std::unique_ptr<State> state) {
  return std::unique_ptr<Host>(new Host(std::move(state)));
}

Host::~Host() {
  if (state_->window) gtk_widget_destroy(state_->window);
  state_->view.reset();
  if (state_->web_context) g_object_unref(state_->web_context);
}

int Host::run() {
  g_idle_add(create_windows_when_running, state_.get());
  gtk_main();
  return state_->exit_status;
}

void Host::quit(int status) {
  state_->exit_status = status;
  if (state_->window) {
    gtk_widget_destroy(state_->window);  // ends the loop
  } else {
    gtk_main_quit();
  }
}

const AppContext& Host::context() const { return state_->context; }

GtkWindow* gtk::main_window(const Host& host) {
  return host.state().window ? GTK_WINDOW(host.state().window) : nullptr;
}

WebKitWebView* gtk::main_web_view(const Host& host) {
  return host.state().view ? host.state().view->widget() : nullptr;
}

}  // namespace tarnix::host
