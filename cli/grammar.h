// The command line of `tarnix`: its grammar and the typed result of a parse.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnix::cli {

// One argument of a subcommand, as the parser sees it.
struct ArgDef {
  enum class Kind { Positional, Flag, Option };
  std::string id;          // the field of the command that receives it
  Kind kind = Kind::Positional;
  char short_name = 0;     // 0: none
  std::string long_name;   // empty: none
  std::string value_name;  // shown for positionals and options
  bool required = false;
  std::optional<std::string> default_value;
  std::string help;        // empty: listed without a text
};

struct SubcommandDef {
  std::string name;
  std::string help;
  std::vector<ArgDef> args;
};

struct CommandDef {
  std::string name;
  std::string version;
  std::string about;
  std::string long_about;
  bool subcommand_required = true;
  bool help_when_empty = true;
  std::vector<SubcommandDef> subcommands;

  const SubcommandDef* find(std::string_view subcommand) const;
};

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

using CliCommand = std::variant<cmd::List, cmd::Add, cmd::Remove, cmd::Use, cmd::Current, cmd::Scan,
                                cmd::Doctor, cmd::ExportShell>;

struct Cli {
  CliCommand command;
};

}  // namespace tarnix::cli
