// tarnix_desk_driver: runs the real desk (host, facilities, command layer and
// embedded page) and drives its page from outside, for tests under Xvfb.
//
//   tarnix_desk_driver [--timeout SECONDS] STEP...
//   STEP: SCRIPT.js, --screenshot FILE, or --wait-load (until the window has
//         finished loading a document after the step before)
//
// Once the page has loaded, the steps run in the order given: a script runs
// in the page as the body of an async function (so it may `await` and must
// `return` its result); a screenshot step saves the screen (ImageMagick
// `import -window root`). The driver prints one JSON line per step on
// standard output:
//   {"window": {"title", "xid", "width", "height", "x", "y", "hints", ...}}   first
//   {"script": FILE, "ok": true, "value": RESULT} or {"script": FILE, "ok": false, "error": TEXT}
//   {"screenshot": FILE, "ok": BOOL}
//   {"load": {"event", "uri"}}: every load event of the window after the first
//       document, as it happens
// then closes the window and exits 0; 1 when the steps do not finish in time;
// 101 when the desk cannot start.
//
// Besides the desk's own commands, the scripts can ask the driver what the
// program has seen, so that they can wait for it rather than for a while:
//   invoke('driver_navigations') -> [{uri, frame, kind}]: every navigation the
//       host was asked to decide on, in order (kind "navigation" or "new-window")
//   invoke('driver_loads') -> [{event, uri}]: every load event of the window
//   invoke('driver_windows') -> [{type, title, visible}]: the program's top-level windows
//   invoke('driver_load_uri', {uri}) -> null: the window is asked to load uri, as
//       the window itself does for a file dropped on it
//   invoke('driver_note', ARGS) -> null: prints {"note": ARGS}, for a test that
//       reads the lines while the page runs
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gdk/gdkx.h>
#include <nlohmann/json.hpp>

#include "desktop/commands/dispatch.h"
#include "desktop/host/facilities.h"
#include "desktop/host/gtk/gtk_host.h"
#include "desktop/host/gtk/webkit_view.h"
#include "desktop/host/host.h"
#include "desktop/host/startup.h"

namespace {

using nlohmann::json;
using tarnix::host::Host;

struct Step {
  bool screenshot;
  std::string path;
  bool wait_load = false;
};

struct Driver {
  std::vector<Step> steps;
  unsigned timeout_seconds = 60;
  std::size_t next = 0;
  Host* host = nullptr;
  json navigations = json::array();
  json loads = json::array();
  bool waiting_load = false;  // at a --wait-load step
};

void run_next(Driver& driver);
void print(const json& line);

// Sees every policy question of every web view before the host's handler
// answers it.
gboolean on_policy_question(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  auto& driver = *static_cast<Driver*>(data);
  if (count < 3) return TRUE;
  auto* decision = static_cast<WebKitPolicyDecision*>(g_value_get_object(&values[1]));
  const auto type = static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&values[2]));
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* frame = webkit_navigation_action_get_frame_name(action);
  driver.navigations.push_back(
      {{"uri", uri ? uri : ""},
       {"frame", frame ? frame : ""},
       {"kind", type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? "navigation" : "new-window"}});
  return TRUE;
}

void on_load_event(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& driver = *static_cast<Driver*>(data);
  static const char* const kNames[] = {"started", "redirected", "committed", "finished"};
  const char* uri = webkit_web_view_get_uri(view);
  const json load = {{"event", kNames[event]}, {"uri", uri ? uri : ""}};
  driver.loads.push_back(load);
  print({{"load", load}});
  if (event == WEBKIT_LOAD_FINISHED && driver.waiting_load) {
    driver.waiting_load = false;
    ++driver.next;
    run_next(driver);
  }
}

json top_level_windows() {
  json out = json::array();
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    const char* title = gtk_window_get_title(window);
    out.push_back({{"type", G_OBJECT_TYPE_NAME(window)},
                   {"title", title ? title : ""},
                   {"visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window)))}});
  }
  g_list_free(windows);
  return out;
}

void print(const json& line) { std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl; }

// What another X client reads of the window's size and window-manager
// hints: xprop's lines for WM_NORMAL_HINTS and _MOTIF_WM_HINTS.
std::string window_manager_hints(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface || !GDK_IS_X11_WINDOW(surface)) return {};
  gdk_display_sync(gdk_window_get_display(surface));
  const std::string id = std::to_string(gdk_x11_window_get_xid(surface));
  gchar* argv[] = {const_cast<gchar*>("xprop"),           const_cast<gchar*>("-id"),
                   const_cast<gchar*>(id.c_str()),        const_cast<gchar*>("WM_NORMAL_HINTS"),
                   const_cast<gchar*>("_MOTIF_WM_HINTS"), nullptr};
  gchar* out = nullptr;
  std::string text;
  if (g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr, nullptr, nullptr))
    text = out ? out : "";
  g_free(out);
  return text;
}

json window_facts(Host& host) {
  GtkWindow* window = tarnix::host::gtk::main_window(host);
  gint width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(window, &width, &height);
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_origin(surface, &x, &y);
  json icon = nullptr;
  if (GdkPixbuf* pixbuf = gtk_window_get_icon(window)) {
    icon = {{"width", gdk_pixbuf_get_width(pixbuf)}, {"height", gdk_pixbuf_get_height(pixbuf)}};
  }
  const char* uri = webkit_web_view_get_uri(tarnix::host::gtk::main_web_view(host));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  const unsigned long xid = surface && GDK_IS_X11_WINDOW(surface) ? gdk_x11_window_get_xid(surface) : 0;
  return {{"title", gtk_window_get_title(window)},
          {"xid", xid},
          {"width", width},
          {"height", height},
          {"x", x},
          {"y", y},
          {"hints", window_manager_hints(window)},
          {"decorated", static_cast<bool>(gtk_window_get_decorated(window))},
          {"deletable", static_cast<bool>(gtk_window_get_deletable(window))},
          {"icon", icon},
          {"uri", uri ? uri : ""}};
}

void take_screenshot(const std::string& path) {
  gchar* argv[] = {const_cast<gchar*>("import"), const_cast<gchar*>("-window"), const_cast<gchar*>("root"),
                   const_cast<gchar*>(path.c_str()), nullptr};
  GError* error = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status, &error)) {
    print({{"screenshot", path}, {"ok", false}, {"error", error->message}});
    g_error_free(error);
    return;
  }
  print({{"screenshot", path}, {"ok", g_spawn_check_wait_status(status, nullptr) == TRUE}});
}

void script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto& driver = *static_cast<Driver*>(data);
  const std::string& name = driver.steps[driver.next].path;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    print({{"script", name}, {"ok", false}, {"error", error ? error->message : "no result"}});
    if (error) g_error_free(error);
  } else {
    json parsed = nullptr;
    if (!jsc_value_is_undefined(value)) {
      char* text = jsc_value_to_json(value, 0);
      if (text) parsed = json::parse(text, nullptr, false);
      g_free(text);
    }
    print({{"script", name}, {"ok", true}, {"value", parsed}});
    g_object_unref(value);
  }
  ++driver.next;
  run_next(driver);
}

void run_next(Driver& driver) {
  while (driver.next < driver.steps.size() && driver.steps[driver.next].screenshot) {
    take_screenshot(driver.steps[driver.next].path);
    ++driver.next;
  }
  if (driver.next >= driver.steps.size()) {
    driver.host->quit(0);
    return;
  }
  if (driver.steps[driver.next].wait_load) {
    driver.waiting_load = true;
    return;
  }
  const std::string& path = driver.steps[driver.next].path;
  std::ifstream in(path, std::ios::binary);
  std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && body.empty()) {
    print({{"script", path}, {"ok", false}, {"error", "cannot read the script"}});
    ++driver.next;
    run_next(driver);
    return;
  }
  webkit_web_view_call_async_javascript_function(tarnix::host::gtk::main_web_view(*driver.host), body.c_str(),
                                                 static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
                                                 script_done, &driver);
}

// The driver's own commands, on the main thread; none when the name is not one.
std::optional<tarnix::desktop::CommandReply> driver_command(Driver& driver,
                                                            const tarnix::desktop::CommandRequest& request) {
  using tarnix::desktop::CommandReply;
  if (request.name == "driver_load_uri") {
    const auto* args = std::get_if<json>(&request.args);
    if (!args || !args->contains("uri") || !(*args)["uri"].is_string()) return CommandReply{false, "uri?"};
    // After the reply, from the main loop.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* load = static_cast<std::pair<Driver*, std::string>*>(data);
          webkit_web_view_load_uri(tarnix::host::gtk::main_web_view(*load->first->host), load->second.c_str());
          delete load;
          return G_SOURCE_REMOVE;
        },
        new std::pair<Driver*, std::string>(&driver, (*args)["uri"].get<std::string>()));
    return CommandReply{true, "null"};
  }
  if (request.name == "driver_note") {
    print({{"note", std::get_if<json>(&request.args) ? *std::get_if<json>(&request.args) : json()}});
    return CommandReply{true, "null"};
  }
  if (request.name == "driver_navigations") return CommandReply{true, driver.navigations.dump()};
  if (request.name == "driver_loads") return CommandReply{true, driver.loads.dump()};
  if (request.name == "driver_windows") return CommandReply{true, top_level_windows().dump()};
  return std::nullopt;
}

// Commands run on the host's command thread; what looks at the window runs
// on the main thread, which the command thread hands it to and waits for.
template <typename Body>
auto on_main_thread(Body body) {
  std::packaged_task<decltype(body())()> task(std::move(body));
  auto result = task.get_future();
  tarnix::host::gtk::post_to_main([&task] { task(); });
  return result.get();
}

}  // namespace

int main(int argc, char** argv) {
  Driver driver;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--screenshot" && i + 1 < argc) {
      driver.steps.push_back({true, argv[++i]});
    } else if (arg == "--wait-load") {
      driver.steps.push_back({false, "", true});
    } else if (arg == "--timeout" && i + 1 < argc) {
      driver.timeout_seconds = static_cast<unsigned>(std::stoul(argv[++i]));
    } else {
      driver.steps.push_back({false, arg});
    }
  }

  using namespace tarnix;
  host::HostBuilder builder = host::HostBuilder::defaults();
  builder.facility(host::shell_facility());
  builder.facility(host::dialog_facility());
  builder.command_handler([&driver](const desktop::CommandRequest& request) -> std::optional<desktop::CommandReply> {
    if (request.name.rfind("driver_", 0) == 0) {
      return on_main_thread([&driver, &request] { return driver_command(driver, request); });
    }
    return desktop::dispatch_command(request);
  });
  builder.on_page_loaded([&driver](Host& desk) {
    driver.host = &desk;
    g_signal_add_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0, on_policy_question, &driver,
                               nullptr);
    g_signal_connect(tarnix::host::gtk::main_web_view(desk), "load-changed", G_CALLBACK(on_load_event), &driver);
    print({{"window", window_facts(desk)}});
    run_next(driver);
  });

  std::unique_ptr<Host> desk;
  try {
    desk = builder.build(host::build_context_on_startup_thread(host::embedded_page_files()));
  } catch (const std::exception& error) {
    std::cerr << "error while running Tarnix Desk: " << error.what() << '\n';
    return 101;
  }
  std::pair<Driver*, Host*> timeout_context{&driver, desk.get()};
  g_timeout_add_seconds(
      driver.timeout_seconds,
      [](gpointer data) -> gboolean {
        auto& self = *static_cast<std::pair<Driver*, Host*>*>(data);
        print({{"timeout", true}});
        self.second->quit(1);
        return G_SOURCE_REMOVE;
      },
      &timeout_context);
  return desk->run();
}
