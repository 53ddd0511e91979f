// Tests the README promises that need something of the machine (a locale
// built with localedef, a user to drop privileges to).  Where the machine
// cannot give it, such a test is skipped with its reason on a developer's
// machine; in CI (CI=true) a skip would hide that the promise goes
// unchecked, so there it fails instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace debitor::test {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace debitor::test

// Skips the test with the reason, or fails it in CI; returns from the
// function either way (like GTEST_SKIP).
#define DEBITOR_SKIP_PROMISED(reason)                                                     \
  do {                                                                                    \
    if (::debitor::test::InCi()) {                                                        \
      GTEST_FAIL() << reason << " (in CI, CI=true, a test the README promises must run)"; \
    } else {                                                                              \
      GTEST_SKIP() << reason;                                                             \
    }                                                                                     \
  } while (0)
