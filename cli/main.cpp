// The console program `tarnix`.
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/arguments.h"
#include "core/java/environment.h"
#include "core/platform/platform.h"

namespace {

// Bundles the system console with callbacks for the administrator check and environment lookups;
// each lambda runs only when run_program calls it.
int run(const std::vector<tarnix::cli::Arg>& args) {
  auto console = tarnix::cli::make_system_console();
  tarnix::cli::RunEnvironment env{
      *console,
      [] { return tarnix::is_administrator(); },
      [](std::string_view name) { return tarnix::platform::current().get_env(name); },
  };
  return tarnix::cli::run_program(args, env);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  // Starts at 1 to leave out the program name; the cast relies on wchar_t holding 16-bit UTF-16
  // units on Windows.
  for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return run(tarnix::cli::arguments_from_utf16(args));
}
#else
int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return run(tarnix::cli::arguments_from_bytes(args));
}
#endif
