#include "cli/commands.h"
#include "cli/shell_snippet.h"
#include "core/java/config_store.h"
#include "core/text/case.h"
#include "core/text/controls.h"

namespace tarnix::cli {

TextResult<void> run_export_shell(const cmd::ExportShell& c, Printer& out) {
  auto config = load_config();
  if (!config) return unexpected(error_message(config.error()));
  auto it = config->versions.find(c.alias);
  if (it == config->versions.end()) return unexpected("Alias '" + c.alias + "' not found");

  const auto shell = shell_from_name(text::to_lower(c.shell));
  if (!shell) return unexpected("Unknown shell '" + c.shell + "'. Use 'powershell' or 'cmd'.");

  // The snippet is pasted or piped into a shell: a line break or another
  // control character in a hand-edited path could run a command of its own.
  const std::string& home = it->second.path;
  if (text::first_control(home)) {
    return unexpected("The path of alias '" + c.alias +
                      "' contains control characters; refusing to print shell commands for it.");
  }
  if (const auto bad = *shell == Shell::Cmd ? cmd_unprintable(home) : std::nullopt) {
    return unexpected("The path of alias '" + c.alias + "' contains '" + *bad + "', which " +
                      (*bad == '%' ? "CMD would expand" : "would end CMD's quoted assignment") +
                      "; refusing to print CMD commands for it.");
  }
  out << export_snippet(*shell, home);
  return {};
}

}  // namespace tarnix::cli
