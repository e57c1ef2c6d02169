/*
 * Lists the configured aliases as aligned columns: a play marker for the current one, then alias,
 * version, vendor and path, plus a mark for an invalid path. An empty configuration prints hints
 * instead of the table.
 */
#include <algorithm>

#include "cli/commands.h"
#include "core/java/manage.h"

namespace tarnix::cli {

TextResult<void> run_list(Printer& out) {
  auto rows = list_configured();
  if (!rows) return unexpected(error_message(rows.error()));

  if (rows->empty()) {
    out << dimmed("No Java versions configured.") << "\n";
    out << "Use " << cyan("'tarnix add <alias> <path>'") << " to add one, or " << cyan("'tarnix scan --auto-add'")
        << " to auto-detect.\n";
    return {};
  }

  out << heading("Configured Java Versions") << "\n\n";
  std::size_t w = 10;
  // The alias column is at least 10 wide and grows to the longest alias, while version and vendor
  // use the fixed widths 12 and 20 below.
  for (const auto& r : *rows) w = std::max(w, out.shown(r.alias).size());

  for (const auto& r : *rows) {
    if (r.is_current) {
      out << green(std::string(icon::kPlay)).bolded();
    } else {
      // A space in place of the marker keeps other rows aligned with the current one.
      out << " ";
    }
    out << " ";
    out.padded(r.is_current ? green(r.alias).bolded() : plain(r.alias), w);
    out << "  ";
    out.padded(cyan(r.detected_version.value_or("unknown")), 12);
    out << "  ";
    out.padded(dimmed(r.vendor.value_or("")), 20);
    out << "  " << dimmed(r.path);
    if (!r.is_valid) out << red(" [INVALID PATH]").bolded();
    out << "\n";
  }
  out << "\nTotal: " << std::to_string(rows->size()) << " version(s) configured.\n";
  return {};
}

}  // namespace tarnix::cli
