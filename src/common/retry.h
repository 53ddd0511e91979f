// The one way a system call is made again when a signal interrupts it:
//   int fd = RetryInterrupted([&] { return ::open(path, O_RDONLY); });
// The call is repeated while it answers -1 with errno EINTR; its last answer
// (and errno) are the caller's.
#pragma once

#include <cerrno>

namespace debitor {

template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

}  // namespace debitor
