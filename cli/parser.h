// A command-line parser: reads the arguments against a grammar of
// subcommands and either yields what was matched or says what to print and
// with which exit status. It knows nothing of this program's commands.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnix::cli {

// One argument of a subcommand, as the parser sees it.
struct ArgDef {
  enum class Kind { Positional, Flag, Option };
  std::string id;  // the field of the command that receives it
  Kind kind = Kind::Positional;
  char short_name = 0;     // 0: none
  std::string long_name;   // empty: none
  std::string value_name;  // shown for positionals and options
  bool required = false;
  std::optional<std::string> default_value;
  std::string help;  // empty: listed without a text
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

// One command-line argument, as UTF-8. `valid` is false when the system gave
// an argument that is not valid text (its `text` is then a lossy form).
struct Arg {
  std::string text;
  bool valid = true;
};

struct Matches {
  std::string subcommand;
  std::map<std::string, std::string> values;  // positionals and options by id
  std::set<std::string> flags;                // ids of the flags given
};

// Help, version or a usage error: what goes to each stream, and the status.
struct ParseExit {
  int status = 0;
  std::string out;
  std::string err;
};

using ParseOutcome = std::variant<Matches, ParseExit>;

// `args` excludes the program's own name.
ParseOutcome parse_args(const CommandDef& grammar, const std::vector<Arg>& args);

// Texts the parser generates (exposed for tests).
std::string command_help(const CommandDef& grammar, bool long_form);
std::string subcommand_help(const CommandDef& grammar, const SubcommandDef& sub);
std::string version_text(const CommandDef& grammar);
ParseExit usage_error(const CommandDef& grammar, const SubcommandDef* sub, std::string_view message,
                      std::string_view tip = {});

}  // namespace tarnix::cli
