// What a command comes to: its exit code and, for a failure, the one line
// it says on standard error.
#pragma once

#include <string>

namespace debitor {

struct Outcome {
  int Code = 0;         // 0 done, 1 a failure, 2 a wrong command line
  std::string Message;  // without the program's name and the line end

  bool Ok() const { return Code == 0; }
};

inline Outcome Done() { return {}; }
inline Outcome Failure(std::string message) { return {1, std::move(message)}; }
inline Outcome WrongCommandLine(std::string message) { return {2, std::move(message)}; }

// The text of an errno value, the same under any locale.
std::string ErrorText(int error);

}  // namespace debitor
