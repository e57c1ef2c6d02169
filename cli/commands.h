// Running the one subcommand that the user chose.
#pragma once

#include <string>

#include "cli/grammar.h"
#include "cli/printer.h"
#include "core/expected.h"

namespace tarnix::cli {

// Runs the handler of the command's variant; its output goes to `out`, and
// `remove` reads its answer from `out`'s console.
TextResult<void> run_command(const CliCommand& command, Printer& out);

// The handlers, one per subcommand.
TextResult<void> run_list(Printer& out);
TextResult<void> run_add(const cmd::Add& c, Printer& out);
TextResult<void> run_remove(const cmd::Remove& c, Printer& out);
TextResult<void> run_use(const cmd::Use& c, Printer& out);
TextResult<void> run_current(Printer& out);
TextResult<void> run_scan(const cmd::Scan& c, Printer& out);
TextResult<void> run_doctor(Printer& out);
TextResult<void> run_export_shell(const cmd::ExportShell& c, Printer& out);

}  // namespace tarnix::cli
