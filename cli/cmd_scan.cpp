/*
 * Lists the JDKs that `discover_jdks` finds, marking those already configured. With `auto_add`,
 * each new JDK is saved through one DiscoveredAdder, and a line per JDK tells whether it was added
 * and under which alias. A summary follows, or hints for the auto-add and add commands when that
 * flag is off.
 */
#include "cli/commands.h"
#include "core/java/discovery.h"
#include "core/java/manage.h"

namespace tarnix::cli {

TextResult<void> run_scan(const cmd::Scan& c, Printer& out) {
  out << "Scanning for installed JDKs...\n";
  const std::vector<DiscoveredJdk> found = discover_jdks();

  if (found.empty()) {
    out << dimmed("No JDKs found in common install locations.") << "\n";
    out << "Add one manually with: " << cyan("'tarnix add <alias> <path>'") << "\n";
    return {};
  }

  out << "\n" << bold("Found " + std::to_string(found.size()) + " JDK(s):") << "\n\n";

  // A configuration that cannot be loaded leaves every alias free.
  auto loaded = DiscoveredAdder::for_configuration();
  DiscoveredAdder adder = loaded ? std::move(*loaded) : DiscoveredAdder();

  std::size_t added = 0;
  for (const auto& jdk : found) {
    out << "  " << (jdk.already_configured ? green("[already configured]") : yellow("[new]")) << " " << cyan(jdk.path)
        << " \u2014 " << dimmed(jdk.vendor.value_or("?")) << " " << dimmed(jdk.detected_version.value_or("?")) << "  ("
        << dimmed("suggested alias: " + jdk.suggested_alias) << ")\n";
    // Without `auto_add` only the listing is printed, and a configured JDK is skipped even with
    // it.
    if (!c.auto_add || jdk.already_configured) continue;

    // The message names the alias that `add` returned, not the suggested one.
    if (auto alias = adder.add(jdk.path, jdk.suggested_alias)) {
      ++added;
      out << "    " << green(std::string(icon::kCheck)) << " Added as '" << cyan(*alias) << "'\n";
    } else {
      out << "    " << red(std::string(icon::kCross)) << " Failed to add: " << error_message(alias.error()) << "\n";
    }
  }
  out << "\n";

  if (c.auto_add) {
    if (added > 0) {
      out << green(std::string(icon::kCheck)).bolded() << " Added " << std::to_string(added)
          << " new JDK(s) to config.\n";
    } else {
      out << dimmed("No new JDKs were added (all already configured).") << "\n";
    }
  } else {
    out << "Run " << cyan("'tarnix scan --auto-add'") << " to add all new ones automatically.\n";
    out << "Or run " << cyan("'tarnix add <alias> <path>'") << " to add a specific one.\n";
  }
  return {};
}

}  // namespace tarnix::cli
