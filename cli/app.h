// One run of the console program, from its arguments to its exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/parser.h"

namespace tarnix::cli {

struct RunEnvironment {
  Console& console;
  // The Administrators check; false also when it cannot be made.
  std::function<bool()> is_administrator;
  // The process environment, for the colour decision.
  std::function<std::optional<std::string>(std::string_view)> get_env;
};

// `args` excludes the program's own name. Returns the exit status: 0 on
// success and after help or version output, 1 when the handler failed, 2 for
// a usage error. Standard output is flushed on every path.
int run_program(const std::vector<Arg>& args, const RunEnvironment& env);

}  // namespace tarnix::cli
