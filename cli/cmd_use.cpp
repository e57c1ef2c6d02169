/*
 * Switches the active JDK with `switch_to_alias` and reports the result: the alias, JAVA_HOME and
 * detected version from the saved entry. It then says whether the system-wide update happened,
 * judged only by the switch's warning, and how to apply the change to shells.
 */
#include "cli/commands.h"
#include "core/java/alias.h"
#include "core/java/environment.h"

namespace tarnix::cli {

TextResult<void> run_use(const cmd::Use& c, Printer& out) {
  out << "Switching to '" << cyan(c.alias) << "'... ";
  auto switched = switch_to_alias(c.alias);
  if (!switched) return unexpected(error_message(switched.error()));
  out << green("Done") << "\n";

  // The entry as the switch saved it: the file is not read a second time.
  const JdkEntry& entry = switched->entry;
  out << "\n";
  out << green(std::string(icon::kCheck)).bolded() << " Active version : " << green(c.alias).bolded() << "\n";
  out << "  JAVA_HOME      : " << cyan(entry.path) << "\n";
  if (entry.detected_version) out << "  Java version   : " << cyan(*entry.detected_version) << "\n";
  out << "\n";
  out << blue(std::string(icon::kInfo)) << " PATH and JAVA_HOME updated in user environment (HKCU).\n";
  const std::optional<std::string>& warning = switched->warning;
  // Having no warning is the only sign that the HKLM update succeeded; otherwise the warning text
  // explains why it did not.
  if (!warning) {
    out << green(std::string(icon::kCheck))
        << " System environment (HKLM) updated \u2014 all users and new processes will see the change.\n";
  } else {
    out << yellow(std::string(icon::kWarning)) << " System environment (HKLM) not updated: " << dimmed(*warning)
        << "\n";
    out << "  Run as Administrator to also apply changes system-wide.\n";
  }
  out << yellow(std::string(icon::kWarning)) << " Open a " << bold("new")
      << " terminal for the changes to take effect in shells.\n";
  // The variables reach new shells only, so the export-shell command is offered for the current
  // one.
  out << "  Or run " << cyan("'tarnix export-shell " + hint_argument(c.alias) + "'")
      << " to apply in the current session.\n";
  return {};
}

}  // namespace tarnix::cli
