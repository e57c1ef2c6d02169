/*
 * Defines the tarnix command line as a table of subcommands, each pairing its grammar with a
 * function that builds the typed command. `build_cli` copies the table's grammars into one
 * CommandDef for the parser. `to_cli` looks up the parsed name in both the grammar and the table,
 * then builds the command through Fields, which reads values by argument id and remembers the
 * first id that had none. An unknown name or a missing value becomes a usage error.
 */
#include "cli/grammar.h"

#include <optional>
#include <utility>
#include <vector>

#include "tarnix/version.h"

namespace tarnix::cli {
namespace {

// The ids of the arguments: each names the command field that receives it.
constexpr const char* kAlias = "alias";
constexpr const char* kPath = "path";
constexpr const char* kForce = "force";
constexpr const char* kAutoAdd = "auto_add";
constexpr const char* kShell = "shell";

// Positional arguments are always marked required, and their help text defaults to empty.
ArgDef positional(std::string id, std::string value_name, std::string help = {}) {
  ArgDef a;
  a.id = std::move(id);
  a.kind = ArgDef::Kind::Positional;
  a.value_name = std::move(value_name);
  a.required = true;
  a.help = std::move(help);
  return a;
}

// A flag is read later only by its presence in `Matches::flags`, never from the values map.
ArgDef flag(std::string id, char short_name, std::string long_name, std::string value_name, std::string help) {
  ArgDef a;
  a.id = std::move(id);
  a.kind = ArgDef::Kind::Flag;
  a.short_name = short_name;
  a.long_name = std::move(long_name);
  a.value_name = std::move(value_name);
  a.help = std::move(help);
  return a;
}

// An option has a long name but no short one, and it carries a default value for the parser;
// export-shell's shell option defaults to powershell.
ArgDef option(std::string id, std::string long_name, std::string value_name, std::string default_value,
              std::string help) {
  ArgDef a;
  a.id = std::move(id);
  a.kind = ArgDef::Kind::Option;
  a.long_name = std::move(long_name);
  a.value_name = std::move(value_name);
  a.default_value = std::move(default_value);
  a.help = std::move(help);
  return a;
}

// The values of one parse, read by id; the first id without a value is kept.
class Fields {
 public:
  explicit Fields(const Matches& m) : m_(m) {}

  // A found value is returned as it is. A missing one returns empty text and records its id only
  // if no id was recorded before; for add with neither value, `missing()` is alias.
  std::string text(const char* id) {
    const auto it = m_.values.find(id);
    if (it != m_.values.end()) return it->second;
    if (!missing_) missing_ = id;
    return {};
  }
  // Flags are never recorded as missing, because absence simply reads as false.
  bool flag(const char* id) const { return m_.flags.count(id) > 0; }
  const std::optional<std::string>& missing() const { return missing_; }

 private:
  // Refers to the caller's Matches, so a Fields must not outlive it.
  const Matches& m_;
  std::optional<std::string> missing_;
};

// One subcommand: its grammar and how its command is built from a parse.
// Braced initialisers read the fields in order, so the first missing one is
// the first in the grammar.
struct Subcommand {
  SubcommandDef def;
  // A plain function pointer, which the captureless lambdas in the table convert to.
  CliCommand (*build)(Fields&);
};

const std::vector<Subcommand>& subcommands() {
  // Built once on first use; the entry order is the order in which `build_cli` adds the
  // subcommands to the grammar.
  static const std::vector<Subcommand> table{
      {{"list", "List all configured Java versions", {}}, [](Fields&) -> CliCommand { return cmd::List{}; }},
      {{"add",
        "Add a JDK with a given alias and path",
        {positional(kAlias, "ALIAS", "Short name for this JDK (e.g. java21)"),
         positional(kPath, "PATH", "Absolute path to the JDK root folder")}},
       [](Fields& f) -> CliCommand {
         // For `add java21` with no path, alias is read first and found, so path is the id
         // reported missing.
         return cmd::Add{f.text(kAlias), f.text(kPath)};
       }},
      {{"remove",
        "Remove a configured Java version by alias",
        {positional(kAlias, "ALIAS"), flag(kForce, 'f', "force", "FORCE", "Skip confirmation prompt")}},
       [](Fields& f) -> CliCommand {
         return cmd::Remove{f.text(kAlias), f.flag(kForce)};
       }},
      {{"use", "Switch to a configured Java version (updates JAVA_HOME and PATH)", {positional(kAlias, "ALIAS")}},
       [](Fields& f) -> CliCommand { return cmd::Use{f.text(kAlias)}; }},
      {{"current", "Show the currently active Java version", {}}, [](Fields&) -> CliCommand { return cmd::Current{}; }},
      {{"scan",
        "Scan common Windows locations for installed JDKs",
        {flag(kAutoAdd, 'a', "auto-add", "AUTO_ADD",
              "Automatically add all discovered JDKs that are not yet configured")}},
       [](Fields& f) -> CliCommand { return cmd::Scan{f.flag(kAutoAdd)}; }},
      {{"doctor", "Run diagnostics and show environment health", {}},
       [](Fields&) -> CliCommand { return cmd::Doctor{}; }},
      {{"export-shell",
        "Print shell commands to activate a version in the current terminal session",
        {positional(kAlias, "ALIAS"),
         option(kShell, "shell", "SHELL", "powershell", "Target shell: powershell (default) or cmd")}},
       [](Fields& f) -> CliCommand {
         return cmd::ExportShell{f.text(kAlias), f.text(kShell)};
       }},
  };
  return table;
}

}  // namespace

// `subcommand_required` and `help_when_empty` are only recorded here, for the parser to act on.
CommandDef build_cli() {
  CommandDef c;
  c.name = "tarnix";
  c.version = kVersion;
  c.about = "Java JDK version manager for Windows";
  c.long_about = "Manage multiple JDK installations, switch JAVA_HOME, and keep your PATH clean.";
  c.subcommand_required = true;
  c.help_when_empty = true;
  for (const auto& s : subcommands()) c.subcommands.push_back(s.def);
  return c;
}

std::variant<Cli, ParseExit> to_cli(const CommandDef& grammar, const Matches& m) {
  // The name must appear in both the grammar and the table; a name found in only one of them is
  // reported as unrecognized.
  const SubcommandDef* sub = grammar.find(m.subcommand);
  const Subcommand* known = nullptr;
  for (const auto& s : subcommands()) {
    // The loop has no break, so a duplicated name would resolve to its last table entry.
    if (s.def.name == m.subcommand) known = &s;
  }
  if (sub == nullptr || known == nullptr) {
    return usage_error(grammar, nullptr, "unrecognized subcommand '" + m.subcommand + "'");
  }
  Fields fields(m);
  CliCommand command = known->build(fields);
  // The command is built before this check, so a command built with an empty value is discarded
  // here in favour of the usage error.
  if (fields.missing()) return usage_error(grammar, sub, "the value of '" + *fields.missing() + "' is missing");
  return Cli{std::move(command)};
}

}  // namespace tarnix::cli
