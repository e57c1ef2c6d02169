/*
 * Turns the argument list into an exit status. `run` parses the arguments against the grammar from
 * `build_cli`, maps the parse onto a typed command with `to_cli`, and hands that command to
 * `run_command` along with the Printer. A parse exit carries its own output and status, while a
 * failed handler prints a red error to standard error and yields 1. `run_program` wraps `run` so
 * that a thrown exception also yields 1, and it flushes standard output last.
 */
#include "cli/app.h"

#include <exception>

#include "cli/commands.h"
#include "cli/printer.h"
#include "cli/style.h"

namespace tarnix::cli {
namespace {

void print_notice(Printer& out) {
  out << yellow(std::string(icon::kWarning)).bolded()
      << " Not running as Administrator \u2014 system-wide (HKLM) JAVA_HOME/PATH updates will be skipped.\n";
  out << "  User environment (HKCU) updates will still work.\n";
  out << "\n";
}

int run(const std::vector<Arg>& args, const RunEnvironment& env, Printer& out) {
  // The notice is printed before parsing, so it also comes ahead of help, version and usage-error
  // output.
  if (!env.is_administrator()) print_notice(out);

  const CommandDef grammar = build_cli();
  ParseOutcome parsed = parse_args(grammar, args);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) {
    // Help or version text goes to standard output, and usage-error text goes to standard error.
    if (!exit->out.empty()) out << exit->out;
    if (!exit->err.empty()) env.console.write_err(exit->err);
    return exit->status;
  }
  auto built = to_cli(grammar, std::get<Matches>(parsed));
  if (auto* exit = std::get_if<ParseExit>(&built)) {
    env.console.write_err(exit->err);
    return exit->status;
  }
  const Cli cli = std::get<Cli>(std::move(built));
  parsed = ParseExit{};  // the parser's result is no longer needed

  TextResult<void> result = run_command(cli.command, out);
  if (result) return 0;
  // Rendering with `out.colour()` keeps the error prefix plain whenever colour is off.
  env.console.write_err(render(red("Error:").bolded(), out.colour()) + " " + result.error() + "\n");
  return 1;
}

}  // namespace

int run_program(const std::vector<Arg>& args, const RunEnvironment& env) {
  // This is turned on before the Printer exists, so escape sequences it writes are interpreted on
  // consoles that need the switch.
  env.console.enable_virtual_terminal();
  Printer out(env.console, colour_enabled(env.get_env, env.console.stdout_is_terminal()));
  // Starts at 1, so a caught exception always ends as a failure.
  int status = 1;
  try {
    status = run(args, env, out);
  } catch (const std::exception& e) {
    env.console.write_err(render(red("Error:").bolded(), out.colour()) + " " + e.what() + "\n");
    status = 1;
  }
  env.console.flush_out();
  return status;
}

}  // namespace tarnix::cli
