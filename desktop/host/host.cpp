#include "desktop/host/host.h"

#include <iostream>

#include "desktop/host/bridge_script.h"
#include "desktop/host/host_state.h"
#include "desktop/host/origin.h"

namespace tarnix::host {
namespace {

// Only pages of the local origin may be shown, in any frame; everything else
// (other origins, file:// from a file dropped on the window, new windows) is
// refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && is_page_origin(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
    default: return FALSE;
  }
}

GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  if (event != WEBKIT_LOAD_FINISHED || state.page_loaded_called || !state.page_loaded) return;
  state.page_loaded_called = true;
  state.page_loaded(*state.self);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto& state = *static_cast<Host::State*>(data);
  state.window = nullptr;
  state.web_view = nullptr;
  gtk_main_quit();
}

void add_page_script(WebKitUserContentManager* manager, const std::string& source) {
  static const char* const kAllow[] = {"tarnix://localhost/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAllow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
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

void create_window(Host::State& state, const WindowConfig& config) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  std::string channel(kBridgeChannel);
  g_signal_connect(manager, ("script-message-with-reply-received::" + channel).c_str(), G_CALLBACK(on_bridge_message),
                   &state);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, channel.c_str(), nullptr)) {
    g_object_unref(manager);
    throw HostError("the bridge's message handler could not be registered");
  }
  add_page_script(manager, bridge_script());
  for (const Facility& facility : state.facilities) {
    if (!facility.page_script.empty()) add_page_script(manager, facility.page_script);
  }

  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.web_context, "user-content-manager", manager, nullptr));
  g_object_unref(manager);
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
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "create", G_CALLBACK(on_create_web_view), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window);
  gtk_window_set_title(win, config.title.c_str());
  if (config.resizable) {
    gtk_window_set_default_size(win, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  } else {
    // A window that cannot be resized takes the size its content asks for.
    gtk_widget_set_size_request(view, config.width, config.height);
    gtk_window_set_resizable(win, FALSE);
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
  state.web_view = WEBKIT_WEB_VIEW(view);
  state.window_label = config.label;

  if (config.fullscreen) gtk_window_fullscreen(win);
  if (config.maximized) gtk_window_maximize(win);
  std::string url = std::string(kPageOrigin) + "/" + config.url;
  webkit_web_view_load_uri(state.web_view, url.c_str());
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

HostBuilder HostBuilder::defaults() {
  HostBuilder builder;
  builder.handler_ = [](const CommandRequest&) -> std::optional<CommandReply> { return std::nullopt; };
  return builder;
}

HostBuilder& HostBuilder::facility(Facility facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

HostBuilder& HostBuilder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

HostBuilder& HostBuilder::on_page_loaded(std::function<void(Host&)> hook) {
  page_loaded_ = std::move(hook);
  return *this;
}

std::unique_ptr<Host> HostBuilder::build(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) throw HostError("the display could not be opened");
  auto state = std::make_unique<Host::State>();
  state->context = std::move(context);
  state->facilities = facilities_;
  state->handler = handler_;
  state->page_loaded = page_loaded_;
  g_set_application_name(state->context.identity.product_name.c_str());

  state->web_context = webkit_web_context_new();
  std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(state->web_context, scheme.c_str(), serve_page_request, state.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(state->web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  std::unique_ptr<Host> host(new Host(std::move(state)));
  host->state_->self = host.get();
  return host;
}

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

Host::~Host() {
  if (state_->request_source) g_source_remove(state_->request_source);
  if (state_->window) gtk_widget_destroy(state_->window);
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

GtkWindow* Host::window() const { return state_->window ? GTK_WINDOW(state_->window) : nullptr; }
WebKitWebView* Host::web_view() const { return state_->web_view; }
const AppContext& Host::context() const { return state_->context; }

}  // namespace tarnix::host
