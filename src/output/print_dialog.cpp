/*
 * Prints a file from the screen: it lists the printers, lets the user pick one and a number of
 * copies when there are several, and hands the request to the printing code. The dialog is a loop
 * that redraws everything, waits for one event and applies it to the current row, the first row
 * shown and the typed digits. The caller's values change only when the choice is confirmed.
 */
#include "output/print_dialog.h"

#include <string>

#include "common/cp866.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "output/printing.h"
#include "platform/backend.h"

namespace debitor {

namespace {

constexpr uint16_t kLeft = 18, kRight = 61;  // the window's frame columns
constexpr uint16_t kTop = 5;
constexpr int kMaxRows = 10;                 // destinations shown at a time
constexpr uint16_t kNameCol = kLeft + 2;
constexpr uint16_t kRowWidth = kRight - kLeft - 1;  // a destination's row, frame to frame
constexpr uint8_t kWindowFill = 0x07;
constexpr uint8_t kFrameAttr = 0x7F;
constexpr uint8_t kTextAttr = 0x70;
constexpr uint8_t kCurrentAttr = 0x2F;
constexpr uint8_t kFieldAttr = 0x1F;
constexpr int kMaxCopies = 999;

struct Layout {
  int rows;          // destination rows shown
  uint16_t bottom;   // the frame's last row
  uint16_t copiesRow;
  uint16_t helpRow;
};

// Places the rows downwards from the frame's top, with a blank row before the copies field and
// another before the help line. Three destinations give copies on row 10, help on 12 and the
// frame's end on 13; from ten destinations on the window stops growing and the list scrolls.
Layout LayoutFor(size_t count) {
  Layout l;
  l.rows = count < static_cast<size_t>(kMaxRows) ? static_cast<int>(count) : kMaxRows;
  l.copiesRow = static_cast<uint16_t>(kTop + 1 + l.rows + 1);
  l.helpRow = static_cast<uint16_t>(l.copiesRow + 2);
  l.bottom = static_cast<uint16_t>(l.helpRow + 1);
  return l;
}

// Cuts as well as fills, so the result is exactly width bytes: a long name cannot run over the
// frame, and the colour covers the whole row.
std::string Padded(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

void Draw(const std::vector<PrinterDestination>& destinations, const Layout& l, size_t top, size_t current,
          const std::string& copies) {
  static const std::string kTitle = Cp(" Печать: выбор принтера ");
  static const std::string kCopies = Cp("Число копий:");
  static const std::string kDefault = Cp(" (по умолчанию)");
  static const std::string kHelp = Cp("Enter - печать, Esc - отмена");
  FillBox(kWindowFill, kLeft, kTop, kRight + 1, l.bottom + 1);
  DrawFrame(kFrameAttr, kLeft, kTop, kRight, l.bottom);
  WriteText(kFrameAttr, static_cast<uint16_t>(kLeft + (kRight - kLeft + 1 - kTitle.size()) / 2), kTop, kTitle);
  for (int r = 0; r < l.rows; ++r) {
    size_t i = top + static_cast<size_t>(r);
    std::string text = " " + Cp(destinations[i].name) + (destinations[i].isDefault ? kDefault : std::string());
    WriteText(i == current ? kCurrentAttr : kTextAttr, kLeft + 1, static_cast<uint16_t>(kTop + 1 + r),
              Padded(text, kRowWidth));
  }
  WriteText(kTextAttr, kNameCol, l.copiesRow, kCopies);
  uint16_t fieldCol = static_cast<uint16_t>(kNameCol + kCopies.size() + 1);
  WriteText(kFieldAttr, fieldCol, l.copiesRow, " " + Padded(copies, 3) + " ");
  // The cursor stands just after the last digit, past the field's leading blank.
  SetCursor(static_cast<uint16_t>(fieldCol + 1 + copies.size()), l.copiesRow);
  WriteText(kTextAttr, static_cast<uint16_t>(kLeft + (kRight - kLeft + 1 - kHelp.size()) / 2), l.helpRow, kHelp);
}

}  // namespace

bool AskWhereToPrint(const std::vector<PrinterDestination>& destinations, size_t& chosen, int& copies) {
  if (destinations.empty()) return false;
  Layout l = LayoutFor(destinations.size());
  size_t current = chosen < destinations.size() ? chosen : 0;
  // Scrolls so that a preselected row beyond the first screenful is the last one shown: with 10
  // rows and current 12, top is 3.
  size_t top = current >= static_cast<size_t>(l.rows) ? current - static_cast<size_t>(l.rows) + 1 : 0;
  std::string typed = "1";
  bool fresh = true;  // the first digit typed replaces the 1 shown
  SaveScreen();
  bool print = false;
  for (;;) {
    Draw(destinations, l, top, current, typed);
    ShowMouse();
    const InputEventRecord event = WaitEvent();
    HideMouse();
    uint8_t key = event.KeyCode;
    if (event.MouseButtons == 1) {
      uint16_t x = event.MouseX, y = event.MouseY;
      if (x > kLeft && x < kRight && y > kTop && y <= kTop + l.rows) {
        size_t row = top + (y - kTop - 1u);
        // The first click on a row only selects it; a click on the row already current acts as
        // Enter.
        if (row == current) key = keys::kCharEnter;
        current = row;
      }
    }
    const size_t last = destinations.size() - 1;
    if (key == keys::kCharEsc) break;
    if (key == keys::kCharEnter) {
      print = true;
      break;
    }
    if (key == keys::kScanDown && current < last) ++current;
    if (key == keys::kScanUp && current > 0) --current;
    // Page keys move by the rows shown and stop at the ends: with 25 destinations and 10 rows,
    // index 12 goes to 22, then to 24.
    if (key == keys::kScanPgDn) current = current + static_cast<size_t>(l.rows) < last ? current + l.rows : last;
    if (key == keys::kScanPgUp) current = current > static_cast<size_t>(l.rows) ? current - l.rows : 0;
    if (key >= '0' && key <= '9') {
      if (fresh) typed.clear();
      fresh = false;
      // At most three digits and no leading zero. A 0 typed first still clears the 1 shown,
      // leaving the field empty.
      if (typed.size() < 3 && !(typed.empty() && key == '0')) typed.push_back(static_cast<char>(key));
    }
    if (key == keys::kCharBackspace) {
      // After a backspace the next digit is appended to what is left instead of replacing it.
      fresh = false;
      if (!typed.empty()) typed.pop_back();
    }
    // Brings the current row back into view after any move; Draw relies on top + rows staying
    // within the list.
    if (current < top) top = current;
    if (current >= top + static_cast<size_t>(l.rows)) top = current - static_cast<size_t>(l.rows) + 1;
  }
  RestoreScreen();
  if (!print) return false;
  chosen = current;
  // An empty field means one copy; the field holds digits only, so the conversion cannot fail.
  copies = typed.empty() ? 1 : std::stoi(typed);
  if (copies > kMaxCopies) copies = kMaxCopies;
  return true;
}

void PrintFromScreen(FileHandle file, uint16_t blockLength, std::string_view titleCp866) {
  PrintRequest request;
  request.title = Cp866ToUtf8(titleCp866);
  while (!request.title.empty() && request.title.back() == ' ') request.title.pop_back();
  while (!request.title.empty() && request.title.front() == ' ') request.title.erase(0, 1);
  std::vector<PrinterDestination> destinations;
  PrintStatus listed = Plat().printer->ListDestinations(destinations);
  if (listed == PrintStatus::Unreachable) {
    ShowMessage(Cp(PrintOutcomeText(PrintOutcome::Unreachable)));
    return;
  }
  // With one destination or none there is no dialog, and the request keeps its initial destination
  // and copies.
  if (destinations.size() > 1) {
    // The printer chosen at start-up is current when it is listed.
    size_t chosen = 0;
    for (size_t i = 0; i < destinations.size(); ++i)
      if (destinations[i].name == PrinterName().data()) chosen = i;
    // Esc ends here with nothing printed and no message.
    if (!AskWhereToPrint(destinations, chosen, request.copies)) return;
    request.destination = destinations[chosen].name;
  }
  FileSeek(file, 0);
  PrintOutcome outcome = PrintFile(file, blockLength, request);
  if (outcome != PrintOutcome::Done) ShowMessage(Cp(PrintOutcomeText(outcome)));
}

}  // namespace debitor
