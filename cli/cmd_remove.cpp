/*
 * Removes an alias, first asking for a y/N answer on the console unless force is set.
 */
#include "cli/commands.h"
#include "core/java/manage.h"
#include "core/text/case.h"

namespace tarnix::cli {

TextResult<void> run_remove(const cmd::Remove& c, Printer& out) {
  if (!c.force) {
    out << "Remove alias '" << cyan(c.alias) << "'? [y/N] ";
    // Pushes the prompt out before the program blocks waiting for input.
    out.flush();
    auto answer = out.console().read_line();
    if (!answer) return pass_error(answer);
    // End of input reads as an empty reply, so it cancels like every answer other than y or Y;
    // surrounding whitespace and the line feed are trimmed first.
    const std::string_view reply = answer->has_value() ? text::trim(**answer) : std::string_view();
    if (reply != "y" && reply != "Y") {
      out << "Cancelled.\n";
      return {};
    }
  }
  if (auto removed = remove_alias(c.alias); !removed) return unexpected(error_message(removed.error()));
  out << green(std::string(icon::kCheck)).bolded() << " Removed alias '" << cyan(c.alias) << "'.\n";
  return {};
}

}  // namespace tarnix::cli
