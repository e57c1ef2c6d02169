// The command-line grammar: what parses into which command, and what the
// parser answers by itself (help, version, usage errors).
#include <gtest/gtest.h>

#include "cli/arguments.h"
#include "cli/grammar.h"
#include "cli/parser.h"
#include "cli/similar_name.h"

namespace tarnix::cli {
namespace {

// Each literal becomes an Arg whose second member is true, which marks it as valid text. This lets
// tests skip the byte and UTF-16 converters, which are tested in ArgumentsThatAreNotText.
std::vector<Arg> args(const std::vector<const char*>& list) {
  std::vector<Arg> out;
  for (const char* a : list) out.push_back({a, true});
  return out;
}

// This is for inputs the parser must answer by itself. If Matches came back instead, it records a
// failure and returns status -1 with empty texts, so the caller's checks fail without a bad
// variant access.
ParseExit exit_of(const std::vector<const char*>& list) {
  const CommandDef grammar = build_cli();
  auto r = parse_args(grammar, args(list));
  EXPECT_TRUE(std::holds_alternative<ParseExit>(r));
  return std::holds_alternative<ParseExit>(r) ? std::get<ParseExit>(r) : ParseExit{-1, {}, {}};
}

// Runs both steps, parse_args and then to_cli. A ParseExit is reported as a failure together with
// its error text. Either failure gives nullopt.
std::optional<CliCommand> command_of(const std::vector<const char*>& list) {
  const CommandDef grammar = build_cli();
  auto r = parse_args(grammar, args(list));
  if (!std::holds_alternative<Matches>(r)) {
    ADD_FAILURE() << "not parsed: " << std::get<ParseExit>(r).err;
    return std::nullopt;
  }
  auto cli = to_cli(grammar, std::get<Matches>(r));
  if (!std::holds_alternative<Cli>(cli)) return std::nullopt;
  return std::get<Cli>(cli).command;
}

// The expected list is the grammar's own order of subcommands. export-shell's second argument, at
// index 1, carries the "powershell" default that the export-shell rows of CommandsAndTheirFields
// expect when --shell is left out.
TEST(Grammar, SubcommandsInOrderWithTheirTexts) {
  const CommandDef grammar = build_cli();
  std::vector<std::string> names;
  for (const auto& s : grammar.subcommands) names.push_back(s.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"list", "add", "remove", "use", "current", "scan", "doctor", "export-shell"}));
  EXPECT_EQ(grammar.version, "0.1.0");
  const SubcommandDef* shell = grammar.find("export-shell");
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->args.size(), 2u);
  EXPECT_EQ(shell->args[1].default_value, std::optional<std::string>("powershell"));
}

TEST(Parse, CommandsAndTheirFields) {
  auto add = command_of({"add", "java21", "C:\\jdk\\21\\"});
  ASSERT_TRUE(add);
  EXPECT_EQ(std::get<cmd::Add>(*add).alias, "java21");
  EXPECT_EQ(std::get<cmd::Add>(*add).path, "C:\\jdk\\21\\");  // kept as typed

  struct Case {
    std::vector<const char*> argv;
    bool flag;
  };
  for (const auto& c : std::vector<Case>{{{"remove", "a"}, false},
                                         {{"remove", "a", "-f"}, true},
                                         {{"remove", "--force", "a"}, true},
                                         {{"remove", "-f", "--", "-x"}, true}}) {
    auto r = command_of(c.argv);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<cmd::Remove>(*r).force, c.flag);
  }
  EXPECT_EQ(std::get<cmd::Remove>(*command_of({"remove", "-f", "--", "-x"})).alias, "-x");

  EXPECT_FALSE(std::get<cmd::Scan>(*command_of({"scan"})).auto_add);
  EXPECT_TRUE(std::get<cmd::Scan>(*command_of({"scan", "-a"})).auto_add);
  EXPECT_TRUE(std::get<cmd::Scan>(*command_of({"scan", "--auto-add"})).auto_add);

  // The parser does not judge shell names: "CMD" keeps its case, and "fish" is accepted. The
  // --shell=VALUE form also works before the positional alias.
  EXPECT_EQ(std::get<cmd::ExportShell>(*command_of({"export-shell", "java21"})).shell, "powershell");
  EXPECT_EQ(std::get<cmd::ExportShell>(*command_of({"export-shell", "java21", "--shell", "CMD"})).shell, "CMD");
  EXPECT_EQ(std::get<cmd::ExportShell>(*command_of({"export-shell", "--shell=fish", "j"})).shell, "fish");
  // An alias is passed on untrimmed, with its spaces and letter case.
  EXPECT_EQ(std::get<cmd::Use>(*command_of({"use", " Java21 "})).alias, " Java21 ");
  EXPECT_TRUE(std::holds_alternative<cmd::Doctor>(*command_of({"doctor"})));
  EXPECT_TRUE(std::holds_alternative<cmd::Current>(*command_of({"current"})));
  EXPECT_TRUE(std::holds_alternative<cmd::List>(*command_of({"list"})));
}

TEST(Parse, HelpAndVersion) {
  struct Case {
    std::vector<const char*> argv;
    int status;
    const char* in_out;      // must appear on standard output (or error, for status 2)
    const char* not_in_out;  // must not appear
  };
  const char* about = "Java JDK version manager for Windows";
  const char* long_about = "Manage multiple JDK installations, switch JAVA_HOME, and keep your PATH clean.";
  // Without arguments, status 2 prints the short about to standard error. -h gives the short
  // about, while --help and help give the long one. Each row therefore checks that one text is
  // present and the other is absent.
  for (const auto& c : std::vector<Case>{
           {{}, 2, about, long_about},
           {{"-h"}, 0, about, long_about},
           {{"--help"}, 0, long_about, about},
           {{"help"}, 0, long_about, about},
           {{"-V"}, 0, "tarnix 0.1.0\n", "Usage"},
           {{"--version"}, 0, "tarnix 0.1.0\n", "Usage"},
           {{"help", "add"}, 0, "<ALIAS>  Short name for this JDK (e.g. java21)", "Manage"},
           {{"add", "--help"}, 0, "<PATH>   Absolute path to the JDK root folder", "Manage"},
           {{"remove", "-h"}, 0, "-f, --force  Skip confirmation prompt", "Manage"},
           {{"add", "-h"}, 0, "Add a JDK with a given alias and path\n\nUsage: tarnix add <ALIAS> <PATH>", "Manage"},
           {{"export-shell", "-h"},
            0,
            "--shell <SHELL>  Target shell: powershell (default) or cmd [default: powershell]",
            "Manage"},
       }) {
    // The stream to search follows from the status: 0 means the text is on out and err is empty,
    // anything else the reverse.
    ParseExit e = exit_of(c.argv);
    EXPECT_EQ(e.status, c.status) << c.in_out;
    const std::string& text = c.status == 0 ? e.out : e.err;
    EXPECT_NE(text.find(c.in_out), std::string::npos) << text;
    EXPECT_EQ(text.find(c.not_in_out), std::string::npos) << text;
    EXPECT_TRUE(c.status == 0 ? e.err.empty() : e.out.empty());
  }
  // The help of remove lists its alias by its value name alone.
  EXPECT_NE(exit_of({"help", "remove"}).out.find("Arguments:\n  <ALIAS>\n"), std::string::npos);
}

TEST(Parse, UsageErrors) {
  struct Case {
    std::vector<const char*> argv;
    const char* message;
  };
  // "--shell -x" treats -x as a missing value, not as a value. "-ff" counts as two uses of
  // --force. -V and --version are accepted only before a subcommand. "--" ahead of everything
  // makes "list" a stray positional instead of a subcommand.
  for (const auto& c : std::vector<Case>{
           {{"add", "java21"}, "error: the following required arguments were not provided:\n  <PATH>\n"},
           {{"add"}, "  <ALIAS>\n  <PATH>\n"},
           {{"list", "x"}, "error: unexpected argument 'x' found"},
           {{"lst"}, "error: unrecognized subcommand 'lst'\n\n  tip: a similar subcommand exists: 'list'"},
           {{"remvoe", "a"}, "tip: a similar subcommand exists: 'remove'"},
           {{"export"}, "tip: a similar subcommand exists: 'export-shell'"},
           {{"frobnicate"}, "error: unrecognized subcommand 'frobnicate'\n\nUsage: tarnix <COMMAND>"},
           {{"scan", "--auto_add"},
            "error: unexpected argument '--auto_add' found\n\n  tip: a similar argument exists: '--auto-add'"},
           {{"remove", "a", "--force=yes"}, "error: unexpected value 'yes' for '--force' found"},
           {{"export-shell", "a", "--shell"}, "error: a value is required for '--shell <SHELL>' but none was supplied"},
           {{"export-shell", "a", "--shell", "-x"},
            "error: a value is required for '--shell <SHELL>' but none was supplied"},
           {{"export-shell", "a", "-s", "cmd"}, "error: unexpected argument '-s' found"},
           {{"export-shell", "a", "--shell", "cmd", "--shell", "ps"}, "cannot be used multiple times"},
           {{"remove", "a", "-ff"}, "error: the argument '--force' cannot be used multiple times"},
           {{"remove", "a", "-f", "--force"}, "error: the argument '--force' cannot be used multiple times"},
           {{"list", "-V"}, "error: unexpected argument '-V' found"},
           {{"use", "--version"}, "error: unexpected argument '--version' found"},
           {{"--bogus"}, "error: unexpected argument '--bogus' found"},
           {{"help", "nosuch"}, "error: unrecognized subcommand 'nosuch'"},
           {{"--", "list"}, "error: unexpected argument 'list' found"},
       }) {
    // Every usage error, whatever its cause, exits with 2, leaves standard output empty and ends
    // with the "--help" hint on standard error.
    ParseExit e = exit_of(c.argv);
    EXPECT_EQ(e.status, 2) << c.message;
    EXPECT_TRUE(e.out.empty());
    EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("For more information, try '--help'.\n"), std::string::npos);
  }
  // No suggestion for a name that resembles nothing.
  EXPECT_EQ(exit_of({"frobnicate"}).err.find("tip:"), std::string::npos);
}

TEST(Parse, ArgumentsThatAreNotText) {
  const CommandDef grammar = build_cli();
  // A byte sequence that is not UTF-8 is kept with valid false rather than dropped. Parsing then
  // reaches it and reports "invalid UTF-8" with status 2.
  auto bytes = arguments_from_bytes({"use", std::string("java\xff")});
  EXPECT_FALSE(bytes[1].valid);
  auto r = parse_args(grammar, bytes);
  ASSERT_TRUE(std::holds_alternative<ParseExit>(r));
  EXPECT_EQ(std::get<ParseExit>(r).status, 2);
  EXPECT_NE(std::get<ParseExit>(r).err.find("invalid UTF-8"), std::string::npos);

  // From UTF-16: an unpaired surrogate is not text; a pair is.
  auto wide = arguments_from_utf16({u"use", std::u16string(u"a\xD800"), u"\U0001F600\u00E9"});
  EXPECT_TRUE(wide[0].valid);
  EXPECT_FALSE(wide[1].valid);
  EXPECT_TRUE(wide[2].valid);
  EXPECT_EQ(wide[2].text, "\U0001F600\u00E9");
  // A low surrogate (DC00) without a high surrogate before it is invalid as well.
  EXPECT_FALSE(arguments_from_utf16({std::u16string(u"\xDC00x")})[0].valid);
}

// Matching ignores letter case ("LIST" finds "list"), and a transposition ("sacn") or a missing
// letter ("curent") is close enough. No close name, or empty input, gives an empty string.
TEST(Parse, SimilarNames) {
  const std::vector<std::string> names{"list", "add",    "remove",       "use", "current",
                                       "scan", "doctor", "export-shell", "help"};
  EXPECT_EQ(similar_name("curent", names), "current");
  EXPECT_EQ(similar_name("sacn", names), "scan");
  EXPECT_EQ(similar_name("LIST", names), "list");
  EXPECT_EQ(similar_name("xyz", names), "");
  EXPECT_EQ(similar_name("", names), "");
}

}  // namespace
}  // namespace tarnix::cli
