/*
 * Parses the command line against a CommandDef grammar and builds the help, version and
 * usage-error texts. parse_args makes a Parser, whose run scans the leading arguments for --help,
 * --version, -h and -V up to the first word. It then hands that word to subcommand, which fills a
 * Reading (positionals in order, flags, option values, ids already seen) and ends in finish. Every
 * path returns either Matches or a ParseExit: help and version go to standard output with status
 * 0, usage errors to standard error with status 2.
 */
#include "cli/parser.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>

#include "cli/similar_name.h"

namespace tarnix::cli {

// A linear search by exact name; the pointer refers into subcommands, so it stays valid while the
// grammar is unchanged.
const SubcommandDef* CommandDef::find(std::string_view subcommand) const {
  for (const auto& s : subcommands) {
    if (s.name == subcommand) return &s;
  }
  return nullptr;
}

namespace {

constexpr std::string_view kHelpCommandHelp = "Print this message or the help of the given subcommand(s)";

using Kind = ArgDef::Kind;

std::string positional_label(const ArgDef& a) { return "<" + a.value_name + ">"; }

// How an argument is named in help and in error messages.
std::string option_label(const ArgDef& a) {
  std::string s;
  if (!a.long_name.empty()) {
    s = "--" + a.long_name;
  } else if (a.short_name != 0) {
    s = std::string("-") + a.short_name;
  }
  if (a.kind == Kind::Option) s += " <" + a.value_name + ">";
  return s;
}

// The left column of an option row: "-f, --force" or "    --shell <SHELL>".
std::string option_column(const ArgDef& a) {
  std::string s = a.short_name != 0 ? std::string("-") + a.short_name + ", " : std::string("    ");
  s += "--" + a.long_name;
  if (a.kind == Kind::Option) s += " <" + a.value_name + ">";
  return s;
}

struct Row {
  std::string left;
  std::string right;
};

// Rows aligned on one column: two spaces of indent, two between.
void append_rows(std::string& out, const std::vector<Row>& rows, std::size_t width) {
  for (const auto& r : rows) {
    out += "  ";
    out += r.left;
    if (!r.right.empty()) {
      // Pads to `width` plus two spaces: with width 10, a 4-character left column gets 8 spaces. A
      // row without right text gets no padding.
      out.append(width - r.left.size() + 2, ' ');
      out += r.right;
    }
    out += '\n';
  }
}

std::size_t widest(const std::vector<Row>& rows) {
  std::size_t w = 0;
  for (const auto& r : rows) w = std::max(w, r.left.size());
  return w;
}

bool has_options(const SubcommandDef& sub) {
  return std::any_of(sub.args.begin(), sub.args.end(), [](const ArgDef& a) { return a.kind != Kind::Positional; });
}

// With no subcommand the line reads "<name> <COMMAND>"; otherwise "[OPTIONS]" appears only if the
// subcommand has a flag or an option, followed by each positional label in grammar order.
std::string usage_line(const CommandDef& grammar, const SubcommandDef* sub) {
  if (sub == nullptr) return grammar.name + " <COMMAND>";
  std::string s = grammar.name + " " + sub->name;
  if (has_options(*sub)) s += " [OPTIONS]";
  for (const auto& a : sub->args) {
    if (a.kind == Kind::Positional) {
      s += ' ';
      s += positional_label(a);
    }
  }
  return s;
}

std::string help_subcommand_help(const CommandDef& grammar) {
  std::string out(kHelpCommandHelp);
  out +=
      "\n\nUsage: " + grammar.name + " help [COMMAND]\n\nArguments:\n  [COMMAND]  The subcommand whose help to print\n";
  return out;
}

class Parser {
 public:
  Parser(const CommandDef& grammar, const std::vector<Arg>& args) : grammar_(grammar), args_(args) {}

  ParseOutcome run() {
    for (const auto& a : args_) {
      // Any argument that was not valid text stops the parse before anything else is read.
      if (!a.valid) return usage_error(grammar_, nullptr, "invalid UTF-8 was detected in one or more arguments");
    }
    // An empty command line prints the short help, but to standard error with status 2.
    if (args_.empty() && grammar_.help_when_empty) {
      return ParseExit{2, {}, command_help(grammar_, false)};
    }
    std::size_t i = 0;
    for (; i < args_.size(); ++i) {
      const std::string& t = args_[i].text;
      // Before a subcommand, --help gives the long help and -h gives the short one.
      if (t == "--help") return ParseExit{0, command_help(grammar_, true), {}};
      if (t == "--version") return ParseExit{0, version_text(grammar_), {}};
      if (t == "--") {
        // At this level "--" may only be last; anything after it is an unexpected argument, and a
        // final "--" ends in the requires-a-subcommand error.
        if (i + 1 < args_.size()) return unexpected_argument(nullptr, args_[i + 1].text);
        break;
      }
      if (t.size() > 2 && t.compare(0, 2, "--") == 0) {
        // Only the part before '=' is compared, so "--verison=x" gets the tip "--version".
        std::string name = t.substr(2, t.find('=') == std::string::npos ? std::string::npos : t.find('=') - 2);
        std::string tip = similar_name(name, {"help", "version"});
        return unexpected_argument(nullptr, t, tip.empty() ? std::string() : "--" + tip);
      }
      if (t.size() > 1 && t[0] == '-') {
        // A cluster of short flags: only help and version exist here.
        for (std::size_t k = 1; k < t.size(); ++k) {
          // Only the first character after the dash is examined: 'h' or 'V' ends the parse, and
          // any other character is reported as an unexpected argument.
          if (t[k] == 'h') return ParseExit{0, command_help(grammar_, false), {}};
          if (t[k] == 'V') return ParseExit{0, version_text(grammar_), {}};
          return unexpected_argument(nullptr, std::string("-") + t[k]);
        }
      }
      // The first argument that is not an option, including a lone "-", is taken as the subcommand
      // name.
      return subcommand(i);
    }
    // Only flags that print and return were possible above; nothing named a subcommand.
    return usage_error(grammar_, nullptr, "'" + grammar_.name + "' requires a subcommand but one was not provided");
  }

 private:
  // An empty tip_name leaves the error without a tip line.
  ParseExit unexpected_argument(const SubcommandDef* sub, const std::string& arg, const std::string& tip_name = {}) {
    std::string tip;
    if (!tip_name.empty()) tip = "a similar argument exists: '" + tip_name + "'";
    return usage_error(grammar_, sub, "unexpected argument '" + arg + "' found", tip);
  }

  // What the arguments after a subcommand's name have given so far.
  struct Reading {
    const SubcommandDef* sub = nullptr;
    Matches m;
    std::vector<const ArgDef*> positionals;
    // Index into positionals of the next one to fill; finish starts its check for missing ones
    // here.
    std::size_t next_positional = 0;
    // Ids of flags and options given so far, used to refuse repeats.
    std::set<std::string> seen;
  };

  ParseOutcome subcommand(std::size_t i) {
    const std::string& name = args_[i].text;
    // "help" is handled apart from the grammar's subcommands, with the arguments after it.
    if (name == "help") return help_command(i + 1);
    const SubcommandDef* sub = grammar_.find(name);
    if (sub == nullptr) return unrecognized(name);

    Reading r;
    r.sub = sub;
    r.m.subcommand = sub->name;
    for (const auto& a : sub->args) {
      if (a.kind == Kind::Positional) r.positionals.push_back(&a);
    }
    // Set by "--" and never cleared, so a second "--" becomes a positional value.
    bool only_positionals = false;
    for (std::size_t k = i + 1; k < args_.size(); ++k) {
      const std::string& t = args_[k].text;
      std::optional<ParseOutcome> end;
      // After "--", and for "-", an empty argument or any word not starting with '-', the argument
      // fills the next positional.
      if (only_positionals || t == "-" || t.empty() || t[0] != '-') {
        end = positional(r, t);
      } else if (t == "--") {
        only_positionals = true;
      } else if (t.compare(0, 2, "--") == 0) {
        end = long_option(r, k);
      } else {
        end = short_flags(r, t);
      }
      // Any outcome ends the reading at once; nullopt means keep going.
      if (end) return std::move(*end);
    }
    return finish(r);
  }

  // The next positional argument.
  std::optional<ParseOutcome> positional(Reading& r, const std::string& value) {
    // More positional values than the subcommand declares are unexpected arguments.
    if (r.next_positional >= r.positionals.size()) return unexpected_argument(r.sub, value);
    r.m.values[r.positionals[r.next_positional++]->id] = value;
    return std::nullopt;
  }

  // An error when the argument was given before.
  std::optional<ParseOutcome> mark_seen(Reading& r, const ArgDef& a) {
    // Checked before the value is examined, so repeating an option is refused even with a
    // different value.
    if (!r.seen.insert(a.id).second) {
      return usage_error(grammar_, r.sub, "the argument '" + option_label(a) + "' cannot be used multiple times");
    }
    return std::nullopt;
  }

  // "--name", "--name=value" or "--name value" at `k`; `k` moves past a
  // value that follows.
  std::optional<ParseOutcome> long_option(Reading& r, std::size_t& k) {
    const std::string& t = args_[k].text;
    const std::size_t eq = t.find('=');
    const std::string name = t.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    // --help is accepted by every subcommand whether or not the grammar lists it, and it takes no
    // value.
    if (name == "help") {
      if (eq != std::string::npos) {
        return usage_error(grammar_, r.sub,
                           "unexpected value '" + t.substr(eq + 1) + "' for '--help' found; no more were expected");
      }
      return ParseExit{0, subcommand_help(grammar_, *r.sub), {}};
    }
    const ArgDef* a = nullptr;
    for (const auto& cand : r.sub->args) {
      if (cand.kind != Kind::Positional && cand.long_name == name) a = &cand;
    }
    if (a == nullptr) {
      // "help" is first, so it wins a tie in similar_name; names of flags and options are offered
      // alike.
      std::vector<std::string> names{"help"};
      for (const auto& cand : r.sub->args) {
        if (!cand.long_name.empty()) names.push_back(cand.long_name);
      }
      std::string tip = similar_name(name, names);
      // The error shows only the part before '=', so "--colr=red" is reported as "--colr".
      return unexpected_argument(r.sub, eq == std::string::npos ? t : t.substr(0, eq), tip.empty() ? tip : "--" + tip);
    }
    if (auto e = mark_seen(r, *a)) return e;
    if (a->kind == Kind::Flag) {
      if (eq != std::string::npos) {
        return usage_error(
            grammar_, r.sub,
            "unexpected value '" + t.substr(eq + 1) + "' for '" + option_label(*a) + "' found; no more were expected");
      }
      r.m.flags.insert(a->id);
      return std::nullopt;
    }
    if (eq != std::string::npos) {
      r.m.values[a->id] = t.substr(eq + 1);
      return std::nullopt;
    }
    // The value must follow as its own argument and may not look like an option; "-" alone counts
    // as a value because its size is 1.
    if (k + 1 >= args_.size() || (args_[k + 1].text.size() > 1 && args_[k + 1].text[0] == '-')) {
      return usage_error(grammar_, r.sub, "a value is required for '" + option_label(*a) + "' but none was supplied");
    }
    // Pre-increment consumes the value, so the loop in subcommand resumes after it.
    r.m.values[a->id] = args_[++k].text;
    return std::nullopt;
  }

  // A cluster of short flags, "-abc".
  std::optional<ParseOutcome> short_flags(Reading& r, const std::string& t) {
    for (std::size_t c = 1; c < t.size(); ++c) {
      // 'h' anywhere in the cluster prints the subcommand help; only Flag arguments match by short
      // name, so an option cannot be given by a short name.
      if (t[c] == 'h') return ParseExit{0, subcommand_help(grammar_, *r.sub), {}};
      const ArgDef* a = nullptr;
      for (const auto& cand : r.sub->args) {
        if (cand.kind == Kind::Flag && cand.short_name == t[c]) a = &cand;
      }
      if (a == nullptr) return unexpected_argument(r.sub, std::string("-") + t[c]);
      if (auto e = mark_seen(r, *a)) return e;
      r.m.flags.insert(a->id);
    }
    return std::nullopt;
  }

  // The matches, once every required positional argument was given, with
  // the options' defaults filled in.
  ParseOutcome finish(Reading& r) {
    // Only positionals not yet filled are checked, and only required ones are listed: with
    // required <ALIAS> and <PATH> and one value given, "<PATH>" is missing.
    std::vector<std::string> missing;
    for (std::size_t p = r.next_positional; p < r.positionals.size(); ++p) {
      if (r.positionals[p]->required) missing.push_back(positional_label(*r.positionals[p]));
    }
    if (!missing.empty()) {
      std::string msg = "the following required arguments were not provided:";
      for (const auto& s : missing) msg += "\n  " + s;
      return usage_error(grammar_, r.sub, msg);
    }
    for (const auto& a : r.sub->args) {
      // Defaults go only to options left unset; flags and positionals never get one.
      if (a.kind == Kind::Option && a.default_value && !r.m.values.count(a.id)) r.m.values[a.id] = *a.default_value;
    }
    return std::move(r.m);
  }

  // `i` is the index after "help": "help" alone gives the long command help, "help use" that
  // subcommand's help, "help help" its own text.
  ParseOutcome help_command(std::size_t i) {
    if (i >= args_.size()) return ParseExit{0, command_help(grammar_, true), {}};
    const std::string& name = args_[i].text;
    // Checked before the name is looked up, so an extra argument is reported even after an unknown
    // name.
    if (i + 1 < args_.size()) return unexpected_argument(nullptr, args_[i + 1].text);
    if (name == "help") return ParseExit{0, help_subcommand_help(grammar_), {}};
    const SubcommandDef* sub = grammar_.find(name);
    if (sub == nullptr) return unrecognized(name);
    return ParseExit{0, subcommand_help(grammar_, *sub), {}};
  }

  ParseExit unrecognized(const std::string& name) {
    std::vector<std::string> names;
    for (const auto& s : grammar_.subcommands) names.push_back(s.name);
    // "help" goes last so a real subcommand wins a tie.
    names.push_back("help");
    std::string tip = similar_name(name, names);
    return usage_error(grammar_, nullptr, "unrecognized subcommand '" + name + "'",
                       tip.empty() ? tip : "a similar subcommand exists: '" + tip + "'");
  }

  const CommandDef& grammar_;
  const std::vector<Arg>& args_;
};

}  // namespace

// long_form chooses between long_about and about and between the two wordings of the help row.
std::string command_help(const CommandDef& grammar, bool long_form) {
  std::string out = long_form ? grammar.long_about : grammar.about;
  out += "\n\nUsage: " + usage_line(grammar, nullptr) + "\n\nCommands:\n";
  std::vector<Row> commands;
  for (const auto& s : grammar.subcommands) commands.push_back({s.name, s.help});
  // The help row is always the last of the Commands list.
  commands.push_back({"help", std::string(kHelpCommandHelp)});
  append_rows(out, commands, widest(commands));
  out += "\nOptions:\n";
  // The top level offers only these two options, which run matches by hand.
  std::vector<Row> options{
      {"-h, --help", long_form ? "Print help (see a summary with '-h')" : "Print help (see more with '--help')"},
      {"-V, --version", "Print version"}};
  append_rows(out, options, widest(options));
  return out;
}

std::string subcommand_help(const CommandDef& grammar, const SubcommandDef& sub) {
  std::string out = sub.help + "\n\nUsage: " + usage_line(grammar, &sub) + "\n";
  std::vector<Row> positionals;
  std::vector<Row> options;
  for (const auto& a : sub.args) {
    if (a.kind == Kind::Positional) {
      positionals.push_back({positional_label(a), a.help});
    } else {
      std::string text = a.help;
      if (a.default_value) text += " [default: " + *a.default_value + "]";
      options.push_back({option_column(a), text});
    }
  }
  // Every subcommand's Options section ends with this row, so it appears even when the subcommand
  // has no other options.
  options.push_back({"-h, --help", "Print help"});
  if (!positionals.empty()) {
    out += "\nArguments:\n";
    append_rows(out, positionals, widest(positionals));
  }
  out += "\nOptions:\n";
  append_rows(out, options, widest(options));
  return out;
}

// The name, one space, the version and a line feed.
std::string version_text(const CommandDef& grammar) { return grammar.name + " " + grammar.version + "\n"; }

ParseExit usage_error(const CommandDef& grammar, const SubcommandDef* sub, std::string_view message,
                      std::string_view tip) {
  std::string err = "error: ";
  err += message;
  err += "\n\n";
  if (!tip.empty()) {
    err += "  tip: ";
    err += tip;
    err += "\n\n";
  }
  err += "Usage: " + usage_line(grammar, sub) + "\n\nFor more information, try '--help'.\n";
  // Usage errors leave standard output empty and use status 2.
  return ParseExit{2, {}, std::move(err)};
}

// The Parser lives only for this call; its outcome is returned by value.
ParseOutcome parse_args(const CommandDef& grammar, const std::vector<Arg>& args) { return Parser(grammar, args).run(); }

}  // namespace tarnix::cli
