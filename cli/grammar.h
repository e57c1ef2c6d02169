// The command line of `tarnix`: its grammar and the typed result of a parse.
#pragma once

#include <string>
#include <variant>

#include "cli/parser.h"

namespace tarnix::cli {

// The complete grammar of the program.
CommandDef build_cli();

// The parsed command: one variant per subcommand.
namespace cmd {
struct List {};
struct Add {
  std::string alias;
  std::string path;
};
struct Remove {
  std::string alias;
  bool force = false;
};
struct Use {
  std::string alias;
};
struct Current {};
struct Scan {
  bool auto_add = false;
};
struct Doctor {};
struct ExportShell {
  std::string alias;
  std::string shell;
};
}  // namespace cmd

using CliCommand =
    std::variant<cmd::List, cmd::Add, cmd::Remove, cmd::Use, cmd::Current, cmd::Scan, cmd::Doctor, cmd::ExportShell>;

struct Cli {
  CliCommand command;
};

// Maps a successful parse onto the typed command; a missing value or an
// unknown subcommand is reported as a usage error.
std::variant<Cli, ParseExit> to_cli(const CommandDef& grammar, const Matches& m);

}  // namespace tarnix::cli
