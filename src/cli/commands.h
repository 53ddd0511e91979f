// The commands of the command line, one row each.  A command is its
// synopsis, a line of help and the function that carries it out; the
// synopsis is what the command line is checked against:
//   - the leading lower-case words name the command ("report customer");
//   - an operand is a word in capitals (NAME) or a choice of words
//     (sales|payments), taken in order;
//   - an option is "[--name]" (a flag) or "[--name VALUE]"; a VALUE of DATE
//     must be a date (command_date.h) and one of F a known output format
//     (answer.h).
// Adding a command is one row here and its function.
#pragma once

#include <span>
#include <string_view>

#include "cli/invocation.h"
#include "cli/outcome.h"

namespace debitor {

using CommandRun = Outcome (*)(const Invocation&);

struct Command {
  std::string_view Synopsis;  // after "debitor [--data DIR] "
  std::string_view Summary;   // one line for --help
  CommandRun Run;
};

std::span<const Command> Commands();

}  // namespace debitor
