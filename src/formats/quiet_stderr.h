// While one lives, standard error goes nowhere: libxlsxwriter prints its
// failures there itself, and behind the screen or beside the one line of a
// command's error they would be noise.  The failure still comes back as a
// result.
#pragma once

namespace debitor {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace debitor
