#include "cli/grammar.h"

namespace tarnix::cli {

const SubcommandDef* CommandDef::find(std::string_view subcommand) const {
  for (const auto& s : subcommands) {
    if (s.name == subcommand) return &s;
  }
  return nullptr;
}

namespace {

ArgDef positional(std::string id, std::string value_name, std::string help = {}) {
  ArgDef a;
  a.id = std::move(id);
  a.kind = ArgDef::Kind::Positional;
  a.value_name = std::move(value_name);
  a.required = true;
  a.help = std::move(help);
  return a;
}

ArgDef flag(std::string id, char short_name, std::string long_name, std::string value_name,
             std::string help) {
  ArgDef a;
  a.id = std::move(id);
  a.kind = ArgDef::Kind::Flag;
  a.short_name = short_name;
  a.long_name = std::move(long_name);
  a.value_name = std::move(value_name);
  a.help = std::move(help);
  return a;
}

}  // namespace

CommandDef build_cli() {
  CommandDef c;
  c.name = "tarnix";
  c.version = "0.1.0";
  c.about = "Java JDK version manager for Windows";
  c.long_about = "Manage multiple JDK installations, switch JAVA_HOME, and keep your PATH clean.";
  c.subcommand_required = true;
  c.help_when_empty = true;

  c.subcommands.push_back({"list", "List all configured Java versions", {}});
  c.subcommands.push_back({"add",
                           "Add a JDK with a given alias and path",
                           {positional("alias", "ALIAS", "Short name for this JDK (e.g. java21)"),
                            positional("path", "PATH", "Absolute path to the JDK root folder")}});
  c.subcommands.push_back({"remove",
                           "Remove a configured Java version by alias",
                           {positional("alias", "ALIAS"),
                            flag("force", 'f', "force", "FORCE", "Skip confirmation prompt")}});
  c.subcommands.push_back({"use",
                           "Switch to a configured Java version (updates JAVA_HOME and PATH)",
                           {positional("alias", "ALIAS")}});
  c.subcommands.push_back({"current", "Show the currently active Java version", {}});
  c.subcommands.push_back(
      {"scan",
       "Scan common Windows locations for installed JDKs",
       {flag("auto_add", 'a', "auto-add", "AUTO_ADD",
             "Automatically add all discovered JDKs that are not yet configured")}});
  c.subcommands.push_back({"doctor", "Run diagnostics and show environment health", {}});

  ArgDef shell;
  shell.id = "shell";
  shell.kind = ArgDef::Kind::Option;
  shell.long_name = "shell";
  shell.value_name = "SHELL";
  shell.required = false;
  shell.default_value = "powershell";
  shell.help = "Target shell: powershell (default) or cmd";
  c.subcommands.push_back(
      {"export-shell",
       "Print shell commands to activate a version in the current terminal session",
       {positional("alias", "ALIAS"), shell}});
  return c;
}

}  // namespace tarnix::cli
