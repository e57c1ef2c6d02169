/*
 * Builds the lines that set JAVA_HOME and put the JDK's bin folder in front of PATH for PowerShell
 * or CMD. export_snippet derives the bin folder with bin_folder; for PowerShell both paths go
 * inside single quotes through powershell_single_quoted_body, while for CMD they are written as
 * given, so cmd_unprintable must be checked first.
 */
#include "cli/shell_snippet.h"

namespace tarnix::cli {

std::optional<Shell> shell_from_name(std::string_view n) {
  if (n == "powershell" || n == "ps" || n == "ps1") return Shell::PowerShell;
  if (n == "cmd" || n == "bat") return Shell::Cmd;
  return std::nullopt;
}

std::string powershell_single_quoted_body(std::string_view s) {
  // ' and the typographic quotes U+2018, U+2019, U+201A, U+201B (E2 80 98-9B).
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'') {
      out += "''";
      continue;
    }
    // The bounds check keeps both continuation bytes in range; a match is copied twice and `i`
    // skips to its last byte, like the plain quote above.
    if (static_cast<unsigned char>(s[i]) == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
      const auto third = static_cast<unsigned char>(s[i + 2]);
      if (third >= 0x98 && third <= 0x9B) {
        out.append(s.substr(i, 3));
        out.append(s.substr(i, 3));
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::optional<char> cmd_unprintable(std::string_view s) {
  const std::size_t at = s.find_first_of("%\"");
  if (at == std::string_view::npos) return std::nullopt;
  return s[at];
}

std::string bin_folder(std::string_view home) {
  while (!home.empty() && home.back() == '\\') home.remove_suffix(1);
  std::string out(home);
  out += "\\bin";
  return out;
}

std::string export_snippet(Shell shell, std::string_view home) {
  const std::string bin = bin_folder(home);
  std::string out;
  if (shell == Shell::PowerShell) {
    out += "# Run these commands in your current PowerShell session:\n";
    out += "$env:JAVA_HOME = '" + powershell_single_quoted_body(home) + "'\n";
    out += "$env:PATH = '" + powershell_single_quoted_body(bin) + ";' + $env:PATH\n";
  } else {
    out += ":: Run these commands in your current CMD session:\n";
    out += "SET \"JAVA_HOME=" + std::string(home) + "\"\n";
    // %PATH% is left for CMD to expand when the line runs, so the bin folder goes in front of the
    // session's current PATH.
    out += "SET \"PATH=" + bin + ";%PATH%\"\n";
  }
  return out;
}

}  // namespace tarnix::cli
