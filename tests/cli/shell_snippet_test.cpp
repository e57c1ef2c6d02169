// The snippets of export-shell: ordinary paths print as they are; nothing in
// a stored path can change what the pasted commands do.
#include <gtest/gtest.h>

#include "cli/shell_snippet.h"

namespace tarnix::cli {
namespace {

TEST(ShellSnippet, OrdinaryPaths) {
  EXPECT_EQ(export_snippet(Shell::PowerShell, "C:\\jdk\\21"),
            "# Run these commands in your current PowerShell session:\n"
            "$env:JAVA_HOME = 'C:\\jdk\\21'\n"
            "$env:PATH = 'C:\\jdk\\21\\bin;' + $env:PATH\n");
  EXPECT_EQ(export_snippet(Shell::Cmd, "C:\\Program Files (x86)\\Java\\jdk-21"),
            ":: Run these commands in your current CMD session:\n"
            "SET \"JAVA_HOME=C:\\Program Files (x86)\\Java\\jdk-21\"\n"
            "SET \"PATH=C:\\Program Files (x86)\\Java\\jdk-21\\bin;%PATH%\"\n");
  // Trailing backslashes stay in the home and leave the bin folder; a slash stays.
  EXPECT_EQ(export_snippet(Shell::Cmd, "C:\\jdk\\21\\\\"),
            ":: Run these commands in your current CMD session:\nSET \"JAVA_HOME=C:\\jdk\\21\\\\\"\nSET "
            "\"PATH=C:\\jdk\\21\\bin;%PATH%\"\n");
  EXPECT_EQ(bin_folder("C:/jdk/21/"), "C:/jdk/21/\\bin");
}

// PowerShell: inside single quotes, every kind of single quote doubled. CMD:
// inside the quoted assignment everything but '%' and '"' is text, and those
// two keep the home out of a CMD snippet.
TEST(ShellSnippet, QuotingForEachShell) {
  struct Case {
    std::string in;
    std::string powershell;
    std::optional<char> cmd_refusal;
  };
  for (const auto& c : std::vector<Case>{
           {"C:\\O'Brien\\jdk", "C:\\O''Brien\\jdk", std::nullopt},
           {"C:\\x';calc;'", "C:\\x'';calc;''", std::nullopt},
           {"C:\\a\u2018b\u2019c\u201Ad\u201Be", "C:\\a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be",
            std::nullopt},
           {"C:\\R&D & calc", "C:\\R&D & calc", std::nullopt},
           {"C:\\a|b<c>d^e(f)!g", "C:\\a|b<c>d^e(f)!g", std::nullopt},
           {"C:\\a\"&calc&\"", "C:\\a\"&calc&\"", '"'},
           {"C:\\h\\100%\\jdk", "C:\\h\\100%\\jdk", '%'},
           {"C:\\$(calc)\\jdk", "C:\\$(calc)\\jdk", std::nullopt},
           {"C:\\\u201Cq\u201D", "C:\\\u201Cq\u201D",
            std::nullopt},  // double typographic quotes do not end a '...' string
       }) {
    EXPECT_EQ(powershell_single_quoted_body(c.in), c.powershell) << c.in;
    EXPECT_EQ(cmd_unprintable(c.in), c.cmd_refusal) << c.in;
    if (!c.cmd_refusal) {
      EXPECT_EQ(export_snippet(Shell::Cmd, c.in),
                ":: Run these commands in your current CMD session:\nSET \"JAVA_HOME=" + c.in +
                    "\"\nSET \"PATH=" + c.in + "\\bin;%PATH%\"\n")
          << c.in;
    }
  }
}

TEST(ShellSnippet, ShellNames) {
  for (const char* n : {"powershell", "ps", "ps1"}) EXPECT_EQ(shell_from_name(n), Shell::PowerShell);
  for (const char* n : {"cmd", "bat"}) EXPECT_EQ(shell_from_name(n), Shell::Cmd);
  for (const char* n : {" cmd", "sh", "fish", "", "PS"}) EXPECT_EQ(shell_from_name(n), std::nullopt) << n;
}

}  // namespace
}  // namespace tarnix::cli
