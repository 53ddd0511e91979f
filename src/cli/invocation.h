// One command as the command line gave it: the data directory, the
// operands and the options, checked against the command's synopsis.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_date.h"

namespace debitor {

struct Invocation {
  std::string Command;                // the command's words, e.g. "report customer"
  std::string DataDir;                // absolute; the current directory when not given
  std::vector<std::string> Operands;  // in the synopsis' order
  // Every option given, by its name with the dashes ("--from"); a flag's
  // value is empty.  An option of a DATE is checked to be a date already.
  std::vector<std::pair<std::string, std::string>> Options;

  bool Has(std::string_view option) const;
  // The option's value, or nullptr when it was not given.
  const std::string* Value(std::string_view option) const;
  // The option's date; nothing when it was not given.
  std::optional<CommandDate> Date(std::string_view option) const;
};

}  // namespace debitor
