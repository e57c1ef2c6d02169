/*
 * Prints the checks from `tarnix::run_doctor` as a table. Each row shows a status icon, the check
 * name coloured by status and padded to one width, the message, and an optional indented
 * suggestion. Counts per status follow in the summary, and the config file path is shown only when
 * at least one check is an error.
 */
#include <algorithm>

#include "cli/commands.h"
#include "core/doctor/doctor.h"
#include "core/java/config_store.h"

namespace tarnix::cli {
namespace {

// Error, and any value outside the three listed, falls through to the red cross; `status_colour`
// works the same way.
Styled status_icon(CheckStatus s) {
  switch (s) {
    case CheckStatus::Ok: return green(std::string(icon::kCheck));
    case CheckStatus::Warning: return yellow(std::string(icon::kWarning));
    case CheckStatus::Error: break;
  }
  return red(std::string(icon::kCross));
}

Colour status_colour(CheckStatus s) {
  switch (s) {
    case CheckStatus::Ok: return Colour::Green;
    case CheckStatus::Warning: return Colour::Yellow;
    case CheckStatus::Error: break;
  }
  return Colour::Red;
}

}  // namespace

TextResult<void> run_doctor(Printer& out) {
  out << heading("Diagnostics Report") << "\n\n";
  const std::vector<DoctorCheck> checks = tarnix::run_doctor();

  // The name column is at least 20 wide and grows to the longest name as `out.shown` measures it,
  // so every message starts in the same column.
  std::size_t w = 20;
  for (const auto& c : checks) w = std::max(w, out.shown(c.name).size());

  std::size_t ok = 0, warnings = 0, errors = 0;
  for (const auto& c : checks) {
    out << status_icon(c.status).bolded() << "  ";
    out.padded(coloured(c.name, status_colour(c.status)), w);
    out << "  " << dimmed(c.message) << "\n";
    if (c.suggestion) {
      // The three spaces stand for the icon and its two-space gap, and `w` spaces stand for the
      // name column, so the arrow lands at the message column.
      out << "   " << std::string(w, ' ') << "  \u21B3 " << italic(*c.suggestion) << "\n";
    }
    switch (c.status) {
      case CheckStatus::Ok: ++ok; break;
      case CheckStatus::Warning: ++warnings; break;
      case CheckStatus::Error: ++errors; break;
    }
  }
  out << "\n";
  out << "Summary: " << green(std::to_string(ok)).bolded() << " OK  " << yellow(std::to_string(warnings)).bolded()
      << " warning(s)  " << red(std::to_string(errors)).bolded() << " error(s)\n";

  if (errors > 0) {
    auto path = config_path();
    // A config path that cannot be determined is printed as empty text.
    out << "\nConfig file location: " << dimmed(path ? *path : std::string()) << "\n";
  }
  return {};
}

}  // namespace tarnix::cli
