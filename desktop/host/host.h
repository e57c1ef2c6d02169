// The desk's window host, as the program sees it on every platform: one
// window `main` holding a web view that shows the embedded page, the command
// bridge between the page and the program, and the host's facilities (folder
// picker, opener). Each platform builds and runs it (gtk/, win32/).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/host/app_command.h"
#include "desktop/host/app_context.h"

namespace tarnix::host {

// Takes exactly one reply; called on the main thread, possibly later.
using Responder = std::function<void(CommandReply)>;

struct FacilityContext {
  // The window `main` in the platform's own terms: a GtkWindow* with GTK, an
  // HWND on Windows.
  void* window = nullptr;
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

  // Brings up the platform's windowing runtime. Throws HostError. (Defined
  // by each platform.)
  std::unique_ptr<Host> build(AppContext context);

  const std::vector<Facility>& facilities() const { return facilities_; }
  const CommandHandler& handler() const { return handler_; }
  const std::function<void(Host&)>& page_loaded() const { return page_loaded_; }

 private:
  std::vector<Facility> facilities_;
  CommandHandler handler_;
  std::function<void(Host&)> page_loaded_;
};

class HostPlatform;

// The host's policy, the same on every platform (host.cpp): the window `main`
// is made once the loop runs, a failure to make it ends the loop with 101,
// closing it ends the loop once the command running has returned, and the
// page-loaded hook runs once.
class Host {
 public:
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Made by each platform's HostBuilder::build from the platform's part.
  static std::unique_ptr<Host> make(const HostBuilder& builder, AppContext context,
                                    std::unique_ptr<HostPlatform> platform);

  // Runs the main loop on the calling thread; the window `main` is created
  // once the loop runs. Returns the loop's exit status once the window is
  // closed (0), or 101 when the window could not be created.
  int run();

  // Ends the loop with this status (once the command running has returned).
  void quit(int status);

  const AppContext& context() const;

  // The platform's part, for the platform's own look at the window.
  HostPlatform& platform() const;

 private:
  struct State;
  explicit Host(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarnix::host
