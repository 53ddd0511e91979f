// The viewer over random text files, driven by random keys and clicks, with
// the printer and the file reads failing at random points.
//
// Input: a flags byte (the file missing or a directory, a failing read, a
// failing printer), the fault positions, the keys and clicks, then the
// file's bytes.
//
// Invariants:
// - the viewer leaves on Esc (after any message, whose box Enter closes,
//   and the export form, which two Escs close from its field);
// - the file is unchanged, no descriptor is left open, and the screen and
//   the save stack are as before the viewer;
// - every job the printer completed holds the file's bytes and a form feed.
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "fuzz_support.h"
#include "output/printing.h"
#include "output/viewer.h"
#include "platform/keys.h"
#include "support/headless.h"

namespace {

using debitor::KeyStroke;
using debitor::fuzz::Check;
using debitor::fuzz::Fail;
namespace keys = debitor::keys;

const char* const kFile = "REPORT.TXT";

void Script(debitor::HeadlessTerminal& term, debitor::fuzz::Input& input) {
  static const KeyStroke kKeys[] = {keys::kDown,  keys::kUp,   keys::kPgDn,  keys::kPgUp, keys::kTab,
                                    keys::kLeft,  keys::kRight, keys::kEnter, keys::kHome, keys::kEnd,
                                    keys::kF1,    keys::kDelete, keys::Typed('a')};
  uint32_t steps = input.Below(48);
  for (uint32_t i = 0; i < steps; ++i) {
    uint8_t op = input.Byte();
    if (op < 200) {
      term.Key(kKeys[op % (sizeof kKeys / sizeof kKeys[0])]);
    } else if (op < 250) {
      // Clicks where the viewer has something: the scroll bar, the buttons.
      uint16_t col = op % 2 ? 79 : static_cast<uint16_t>(input.Below(80));
      uint16_t row = static_cast<uint16_t>(input.Below(25));
      term.Click(col, row, static_cast<uint16_t>(1 + input.Below(4)));
    } else {
      term.Key(keys::kEsc);  // leaves, or closes a message
    }
  }
  // Esc leaves the viewer, two close the export form from its field, and
  // Enter closes a message (and leaves the viewer when its exit button is
  // current).
  for (int i = 0; i < 3; ++i) term.Keys({keys::kEsc, keys::kEsc, keys::kEsc, keys::kEnter});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  debitor::fuzz::Input input(data, size);
  uint8_t flags = input.Byte();
  long failRead = (flags & 0x03) == 0x03 ? 1 + input.Below(12) : 0;
  bool missing = (flags & 0x1C) == 0x04;
  bool directory = (flags & 0x1C) == 0x08;
  bool printerRefuses = (flags & 0x60) == 0x20;
  int printerFailsAt = (flags & 0x60) == 0x40 ? 1 + static_cast<int>(input.Below(4)) : 0;

  debitor::HeadlessMachine machine;
  debitor::ResetScreen();
  debitor::ResetInput();
  debitor::ResetFileFaults();
  debitor::InitMouse();
  debitor::SetPrinterName(std::string_view(debitor::kLocalPrinter.data(), debitor::kLocalPrinter.size()));
  machine.printer.failOpen = printerRefuses;
  machine.printer.failWriteAt = printerFailsAt;
  Script(machine.terminal, input);
  const std::string title = input.Bytes(100);
  const std::string bytes = input.Rest();
  if (directory) {
    std::filesystem::create_directory(kFile);
  } else if (!missing) {
    debitor::fuzz::WriteFile(kFile, bytes);
  }

  // Something on the screen for the viewer to put back.
  for (uint16_t row = 0; row < debitor::kScreenRows; ++row)
    debitor::WriteText(static_cast<uint8_t>(row * 7), 0, row, std::string(80, static_cast<char>('A' + row)));
  const debitor::Cells screenBefore = debitor::ScreenCells();
  const uint8_t depthBefore = debitor::ScreenSaveDepth();
  const int descriptors = debitor::fuzz::OpenDescriptors();

  debitor::FileFaults().failReadAt = failRead;
  try {
    debitor::ViewTextFile(kFile, title);
  } catch (const debitor::ScriptExhausted&) {
    Fail("the viewer did not leave on Esc");
  }
  debitor::ResetFileFaults();

  Check(debitor::fuzz::OpenDescriptors() == descriptors, "the viewer left a file open");
  Check(debitor::ScreenCells() == screenBefore, "the viewer did not put back the screen");
  Check(debitor::ScreenSaveDepth() == depthBefore, "the viewer did not pop its saved screen");
  if (!missing && !directory) Check(debitor::fuzz::ReadFile(kFile) == bytes, "the viewer changed the file");
  for (const auto& job : machine.printer.Jobs()) {
    if (job.completed) Check(job.bytes == bytes + "\x0C", "a printed job is not the file and a form feed");
  }
  return 0;
}
