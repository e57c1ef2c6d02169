/*
 * Prints what `env_status` reports: the configured alias, JAVA_HOME with an invalid mark, the java
 * found on PATH, and any `java -version` output as indented dimmed lines.
 */
#include "cli/commands.h"
#include "core/java/environment.h"
#include "core/text/split.h"

namespace tarnix::cli {

TextResult<void> run_current(Printer& out) {
  auto status = env_status();
  if (!status) return unexpected(error_message(status.error()));
  const EnvStatus& s = *status;

  out << heading("Current Java Status") << "\n\n";

  out << "  Config alias   : ";
  if (s.current_alias) {
    out << green(*s.current_alias).bolded();
  } else {
    out << dimmed("not set");
  }
  out << "\n";

  out << "  JAVA_HOME      : ";
  if (!s.java_home) {
    out << red("not set");
  } else {
    out << cyan(*s.java_home);
    // A JAVA_HOME that is set but fails validation is still shown, and the red mark follows it.
    if (!s.java_home_valid) out << red(" [invalid]");
  }
  out << "\n";

  out << "  java in PATH   : ";
  if (!s.java_in_path) {
    // A missing java is a warning rather than an error, since the shell may predate the change.
    out << yellow("not found") << " (open a new terminal to pick up changes)";
  } else {
    out << cyan(*s.java_in_path);
  }
  out << "\n";

  if (s.java_version_output) {
    out << "\n  java -version output:\n";
    for (std::string_view line : text::lines(*s.java_version_output)) {
      out << "    " << dimmed(std::string(line)) << "\n";
    }
  }
  return {};
}

}  // namespace tarnix::cli
