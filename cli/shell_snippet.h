// The commands that `export-shell` prints for PowerShell and CMD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix::cli {

enum class Shell { PowerShell, Cmd };

// The shell named by an already lower-cased name, or none.
std::optional<Shell> shell_from_name(std::string_view lowered);

// The text for the inside of a PowerShell single-quoted string: every single
// quote, typographic ones included, doubled.
std::string powershell_single_quoted_body(std::string_view s);

// The character that keeps the text out of a CMD snippet, or none. A '%'
// would be expanded whatever is done to it (a caret protects it on an
// interactive command line, but in a batch file only doubling does, and no
// one form is taken literally by both); a '"' would end the quoted
// assignment, and what follows it would run as a command.
std::optional<char> cmd_unprintable(std::string_view s);

// The JDK home's bin folder: the path without its trailing backslashes,
// followed by "\bin".
std::string bin_folder(std::string_view home);

// The whole snippet (three lines) for a JDK home without control characters
// and, for CMD, without what cmd_unprintable finds. CMD's assignments are
// quoted whole (SET "NAME=value"), so that neither the home nor the PATH that
// CMD expands in the line can end it: a "&" in either stays text.
std::string export_snippet(Shell shell, std::string_view home);

}  // namespace tarnix::cli
