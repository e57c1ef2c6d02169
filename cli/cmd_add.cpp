/*
 * Adds a JDK alias in order: the alias is checked, then the folder, then the JDK metadata is
 * probed and the entry saved. Any failing step returns its error text, and no later step runs.
 */
#include "cli/commands.h"
#include "core/java/alias.h"
#include "core/java/config_store.h"
#include "core/java/inspect.h"
#include "core/java/manage.h"

namespace tarnix::cli {

TextResult<void> run_add(const cmd::Add& c, Printer& out) {
  if (auto ok = check_new_alias(c.alias); !ok) return unexpected(error_message(ok.error()));

  out << "Validating path... ";
  auto folder = check_new_folder(c.path);
  if (!folder) return unexpected(error_message(folder.error()));
  out << green("OK") << "\n";

  out << "Probing JDK metadata... ";
  JdkEntry entry = make_entry(*folder);
  // A vendor or version that the probe did not find is printed as 'unknown' instead of being left
  // blank.
  out << green("Done") << " (" << entry.vendor.value_or("unknown") << " " << entry.detected_version.value_or("unknown")
      << ")\n";

  if (auto added = add_entry(c.alias, std::move(entry)); !added) return unexpected(error_message(added.error()));

  out << "\n";
  out << green(std::string(icon::kCheck)).bolded() << " Added alias '" << cyan(c.alias) << "' \u2192 " << dimmed(c.path)
      << "\n";
  out << "Run " << cyan("'tarnix use " + hint_argument(c.alias) + "'") << " to activate it.\n";
  return {};
}

}  // namespace tarnix::cli
