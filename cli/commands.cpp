/*
 * Dispatches a parsed command to its handler by visiting the CliCommand variant.
 */
#include "cli/commands.h"

#include <type_traits>

namespace tarnix::cli {

TextResult<void> run_command(const CliCommand& command, Printer& out) {
  return std::visit(
      [&out](const auto& c) -> TextResult<void> {
        using T = std::decay_t<decltype(c)>;
        // Each branch is chosen at compile time from the alternative's type. The final else serves
        // `cmd::ExportShell`, the one alternative not tested, so any alternative added to
        // CliCommand needs its own branch here.
        if constexpr (std::is_same_v<T, cmd::List>)
          return run_list(out);
        else if constexpr (std::is_same_v<T, cmd::Add>)
          return run_add(c, out);
        else if constexpr (std::is_same_v<T, cmd::Remove>)
          return run_remove(c, out);
        else if constexpr (std::is_same_v<T, cmd::Use>)
          return run_use(c, out);
        else if constexpr (std::is_same_v<T, cmd::Current>)
          return run_current(out);
        else if constexpr (std::is_same_v<T, cmd::Scan>)
          return run_scan(c, out);
        else if constexpr (std::is_same_v<T, cmd::Doctor>)
          return run_doctor(out);
        else
          return run_export_shell(c, out);
      },
      command);
}

}  // namespace tarnix::cli
