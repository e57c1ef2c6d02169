// Running the one subcommand that the user chose.
#pragma once

#include <string>

#include "cli/grammar.h"
#include "cli/printer.h"
#include "core/expected.h"

namespace tarnix::cli {

// A handler's failure is the one text the user is shown.
using CommandResult = Expected<void, std::string>;

// Runs the handler of the command's variant; its output goes to `out`, and
// `remove` reads its answer from `out`'s console.
CommandResult run_command(const CliCommand& command, Printer& out);

// The handlers, one per subcommand.
CommandResult run_list(Printer& out);
CommandResult run_add(const cmd::Add& c, Printer& out);
CommandResult run_remove(const cmd::Remove& c, Printer& out);
CommandResult run_use(const cmd::Use& c, Printer& out);
CommandResult run_current(Printer& out);
CommandResult run_scan(const cmd::Scan& c, Printer& out);
CommandResult run_doctor(Printer& out);
CommandResult run_export_shell(const cmd::ExportShell& c, Printer& out);

}  // namespace tarnix::cli
