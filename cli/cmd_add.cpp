#include "cli/commands.h"
#include "core/java/config_store.h"
#include "core/java/inspect.h"

namespace tarnix::cli {

CommandResult run_add(const cmd::Add& c, Printer& out) {
  out << "Validating path... ";
  if (auto ok = check_jdk_root(c.path); !ok) return unexpected(error_message(ok.error()));
  out << green("OK") << "\n";

  out << "Probing JDK metadata... ";
  JdkEntry entry = make_entry(c.path);
  out << green("Done") << " (" << entry.vendor.value_or("unknown") << " " << entry.detected_version.value_or("unknown")
      << ")\n";

  if (auto added = add_entry(c.alias, std::move(entry)); !added) return unexpected(error_message(added.error()));

  out << "\n";
  out << green(std::string(icon::kCheck)).bolded() << " Added alias '" << cyan(c.alias) << "' \u2192 " << dimmed(c.path)
      << "\n";
  out << "Run " << cyan("'tarnix use " + c.alias + "'") << " to activate it.\n";
  return {};
}

}  // namespace tarnix::cli
