/*
 * Runs the system's `where` for a name and keeps only its trimmed first output line, so when
 * several matches are printed, the first one is the result.
 */
#include "core/java/find_on_path.h"

#include "core/platform/platform.h"
#include "core/text/case.h"
#include "core/text/split.h"
#include "core/text/utf.h"

namespace tarnix {

std::optional<std::string> find_on_path(std::string_view name) {
  auto run = platform::current().run_where(name);
  if (!run || run->exit_code != 0) return std::nullopt;
  const std::string out = text::utf8_lossy(run->out);
  std::string_view line = text::trim(text::first_line(out));
  if (line.empty()) return std::nullopt;
  return std::string(line);
}

}  // namespace tarnix
