// The desk's window host on GTK 3 and WebKitGTK: one window `main` holding a
// web view that shows the embedded page, the command bridge between the page
// and the program, and the host's facilities (folder picker, opener).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "desktop/host/app_command.h"
#include "desktop/host/app_context.h"

namespace tarnix::host {

// Takes exactly one reply; may be called later, from the main loop.
using Responder = std::function<void(CommandReply)>;

struct FacilityContext {
  GtkWindow* window;  // the window `main`
};

using FacilityCommand = std::function<void(const FacilityContext&, const nlohmann::json& args, Responder)>;

// A family of host commands, reached as "plugin:{name}|{command}".
struct Facility {
  std::string name;
  std::string page_script;  // added to every document of `main`; may be empty
  std::map<std::string, FacilityCommand> commands;
};

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Host;

class HostBuilder {
 public:
  // No facilities, and an application handler that knows no command.
  static HostBuilder defaults();

  HostBuilder& facility(Facility facility);
  HostBuilder& command_handler(CommandHandler handler);

  // Called once, when the first document of `main` has finished loading.
  // For programs that drive the host from outside the page (test drivers);
  // the desk itself sets none.
  HostBuilder& on_page_loaded(std::function<void(Host&)> hook);

  // Brings up the windowing runtime and the page origin. Throws HostError.
  std::unique_ptr<Host> build(AppContext context);

 private:
  std::vector<Facility> facilities_;
  CommandHandler handler_;
  std::function<void(Host&)> page_loaded_;
};

class Host {
 public:
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Runs the main loop on the calling thread; the window `main` is created
  // once the loop runs. Returns the loop's exit status once the window is
  // closed (0), or 101 when the window could not be created.
  int run();

  // Ends the loop with this status.
  void quit(int status);

  GtkWindow* window() const;        // null before the window exists
  WebKitWebView* web_view() const;  // null before the window exists
  const AppContext& context() const;

  struct State;

 private:
  friend class HostBuilder;
  explicit Host(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarnix::host
