// The command-line parser: reads the arguments against a grammar and either
// yields what was matched or says what to print and with which exit status.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/grammar.h"

namespace tarnix::cli {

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

// Maps a successful parse onto the typed command; a missing value or an
// unknown subcommand is reported as a usage error.
std::variant<Cli, ParseExit> to_cli(const CommandDef& grammar, const Matches& m);

// Texts the parser generates (exposed for tests).
std::string command_help(const CommandDef& grammar, bool long_form);
std::string subcommand_help(const CommandDef& grammar, const SubcommandDef& sub);
std::string version_text(const CommandDef& grammar);
ParseExit usage_error(const CommandDef& grammar, const SubcommandDef* sub, std::string_view message,
                      std::string_view tip = {});

// A similar name among `candidates`, or empty when none is close.
std::string similar_name(std::string_view input, const std::vector<std::string>& candidates);

}  // namespace tarnix::cli
