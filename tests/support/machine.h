// Test support: a headless machine with fresh console state, working in a
// temporary directory of its own, plus helpers to read the screen and files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "changelog/change_log.h"
#include "common/cp866.h"
#include "platform/keys.h"
#include "support/headless.h"

namespace debitor::test {

// Makes a fresh temporary directory the current one for the test's life and
// installs a headless machine with the console and file state reset, and the
// change log's session of TestLogSession.  At the
// end it fails the test when the script was not used up (a step never played,
// a key never taken, a press never looked at): a check inside an unplayed
// step would otherwise pass unseen.
class MachineTest : public ::testing::Test {
 protected:
  MachineTest();
  ~MachineTest() override;

  HeadlessMachine machine;
  HeadlessTerminal& term = machine.terminal;
  VirtualClock& clock = machine.clock;
  RecordingSpeaker& speaker = machine.speaker;
  std::filesystem::path dir;

 private:
  std::filesystem::path previousDir_;
};

// The change log's session every MachineTest starts with: the user
// "operator" on /dev/pts/3 at 2026-12-30T13:00:00+03:00.
LogSession TestLogSession();

// The row's text (count cells from col) in UTF-8, for readable assertions.
std::string ScreenText(int row, int col = 0, int count = 80);
// Whole file / write whole file, as bytes.
std::string ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, std::string_view bytes);
// CP866 bytes shown as UTF-8.
inline std::string U(std::string_view cp866) { return Cp866ToUtf8(cp866); }

}  // namespace debitor::test
