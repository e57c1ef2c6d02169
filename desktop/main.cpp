// orvane_desktop: the Tarnix Desk program. Start-up, in order: the host's
// defaults, the opener and the folder picker, the application commands, the
// settings built on a start-up thread, then the host and its main loop.
// Command-line arguments are ignored.
#include <iostream>
#include <memory>

#include "desktop/commands/dispatch.h"
#include "desktop/host/facilities.h"
#include "desktop/host/host.h"
#include "desktop/host/startup.h"

int main() {
  using namespace tarnix;

  host::HostBuilder builder = host::HostBuilder::defaults();
  builder.facility(host::shell_facility());
  builder.facility(host::dialog_facility());
  builder.command_handler(&desktop::dispatch_command);

  host::AppContext context;
  try {
    context = host::build_context_on_startup_thread(host::embedded_page_files());
  } catch (const host::StartupError& error) {
    std::cerr << error.what() << '\n';
    return 101;
  }

  std::unique_ptr<host::Host> desk;
  try {
    desk = builder.build(std::move(context));
  } catch (const std::exception& error) {
    std::cerr << "error while running Tarnix Desk: " << error.what() << '\n';
    return 101;
  }
  return desk->run();
}
