/*
 * Prepares and restores the process-wide state a test runs in: the working directory, the console
 * and file-fault state and the change log's session. The constructor remembers the old directory
 * and the destructor returns to it. The file helpers open names as given, so within a MachineTest
 * a relative name lands in its temporary directory.
 */
#include "support/machine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "changelog/change_log.h"
#include "console/input.h"
#include "console/screen.h"
#include "files/file_services.h"

namespace debitor::test {

MachineTest::MachineTest() {
  previousDir_ = std::filesystem::current_path();
  // mkdtemp replaces the X's in place, so it needs this writable string and not a constant.
  std::string pattern = (std::filesystem::temp_directory_path() / "debitor-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (!made) std::abort();
  dir = made;
  std::filesystem::current_path(dir);
  ResetScreen();
  ResetInput();
  ResetFileFaults();
  InitMouse();
  ChangeLogSession() = TestLogSession();
}

MachineTest::~MachineTest() {
  // A scripted step the program never used is a check that never ran.
  std::string unused = term.Unused();
  if (!unused.empty()) ADD_FAILURE() << "the script was not used up: " << unused;
  ResetFileFaults();
  ChangeLogSession() = MachineLogSession();
  // The directory is left before it is deleted. The error_code overload below keeps a failed
  // removal from throwing out of the destructor, which would end the whole test program.
  std::filesystem::current_path(previousDir_);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

LogSession TestLogSession() {
  LogSession s;
  s.User = "operator";
  s.Terminal = "/dev/pts/3";
  s.Now = [] { return int64_t{1798624800}; };  // 2026-12-30 10:00:00 UTC
  s.UtcOffset = [](int64_t) { return int32_t{3 * 3600}; };
  return s;
}

std::string ScreenText(int row, int col, int count) {
  return Cp866ToUtf8(RowText(row, col, count), true);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace debitor::test
