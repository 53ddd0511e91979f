/*
 * Shows a text file of equal-length lines full screen and lets the operator scroll, print and
 * export it. ViewTextFile saves the screen, opens the file and hands it to RunViewer, which takes
 * the line length from the first line and then loops: draw, wait for one event, apply it to a
 * ViewerState, act on the chosen button. The scrolling functions change only TopLine and CurRow,
 * and each pass reads the visible lines from the file again. Printing and export work on the same
 * open handle.
 */
#include "output/viewer.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "common/cp866.h"
#include "common/strings.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "files/file_services.h"
#include "output/print_dialog.h"
#include "output/viewer_export.h"

namespace debitor {

namespace {

constexpr uint16_t kProbeBytes = 120;  // the first line ends within these
constexpr uint8_t kTextAttr = 0x1E;
constexpr uint8_t kCurrentAttr = 0x2F;
constexpr uint8_t kButtonAttr = 0x2F;
constexpr uint8_t kCurrentButtonAttr = 0x4F;
constexpr uint8_t kBarTextAttr = 0x7F;
constexpr uint8_t kBarFillAttr = 0x07;  // full blocks in light grey
// A cell holds the colour attribute in its high byte and the CP866 character in its low byte.
constexpr uint16_t kBackgroundCell = 0x78 << 8 | 0xB1;
constexpr uint16_t kTrackCell = 0x71 << 8 | 0xB0;
constexpr uint16_t kUpArrowCell = 0x1F << 8 | 0x1E;
constexpr uint16_t kDownArrowCell = 0x1F << 8 | 0x1F;
constexpr uint16_t kThumbCell = 0x09 << 8 | 0xDB;
constexpr uint16_t kScrollCol = 79;
constexpr uint16_t kBarRow = 24;
constexpr uint16_t kMaxVisible = 23;
constexpr uint16_t kPageLines = 10;

struct ButtonSpec {
  uint16_t Col;
  const char* Caption;
};
// Three buttons after the key line (columns 1 to 37): exit, print, export;
// the export's key, F2, stands in its caption.
constexpr int kButtonCount = 3;
constexpr ButtonSpec kButtons[kButtonCount] = {
    {38, "░   Выход    ░"}, {52, "░   Печать   ░"}, {66, "░ F2 Экспорт ░"}};
constexpr uint16_t kButtonWidth = 14;

// TopLine counts from 0 and CurRow from 1, as row 0 holds the title, so the current line is number
// TopLine + CurRow of the file. CurRow stays within 1..VisibleLines and TopLine within
// 0..LineCount - VisibleLines.
struct ViewerState {
  uint16_t LineLen = 0;
  int32_t LineCount = 0;
  uint16_t VisibleLines = 0;
  int32_t TopLine = 0;
  uint16_t CurRow = 1;
  uint8_t ViewerButton = 1;
};

const std::string& ButtonText(int i) {
  static const std::string kTexts[kButtonCount] = {Cp(kButtons[0].Caption), Cp(kButtons[1].Caption),
                                                   Cp(kButtons[2].Caption)};
  return kTexts[i];
}

const std::string& HelpBarText() {
  static const std::string kText = Cp(" PgUP,PgDn,↑,↓ - Просмотр, ←→ - Меню ");
  return kText;
}

const std::string& ReadErrorText() {
  static const std::string kText = Cp("Ошибка чтения с диска !");
  return kText;
}

// The current row moves to the bottom of the screen first, and only then does the text scroll; on
// the last line nothing changes.
void LineDown(ViewerState& v) {
  if (v.CurRow < v.VisibleLines)
    ++v.CurRow;
  else if (v.TopLine < v.LineCount - v.VisibleLines)
    ++v.TopLine;
}

void LineUp(ViewerState& v) {
  if (v.CurRow > 1)
    --v.CurRow;
  else if (v.TopLine > 0)
    --v.TopLine;
}

// Home and End: the first page on its first line, the last on its last.
void FirstPage(ViewerState& v) {
  v.TopLine = 0;
  v.CurRow = 1;
}

void LastPage(ViewerState& v) {
  v.TopLine = v.LineCount - v.VisibleLines;
  v.CurRow = v.VisibleLines;
}

// PgDn and PgUp: ten single steps, not a screen.
void PageDown(ViewerState& v) {
  for (uint16_t i = 0; i < kPageLines; ++i) LineDown(v);
}

void PageUp(ViewerState& v) {
  for (uint16_t i = 0; i < kPageLines; ++i) LineUp(v);
}

// Maps the current line onto the track, rows 2 to 22. Of 100 lines, the first gives 0.2, so row 2,
// and the last gives 20, so row 22. A single line would land at the bottom, hence its own case.
uint16_t ThumbRow(const ViewerState& v) {
  if (v.LineCount == 1) return 2;
  double share = static_cast<double>(v.TopLine + v.CurRow) * 20.0 / static_cast<double>(v.LineCount);
  return static_cast<uint16_t>(2 + static_cast<int>(share));
}

// Draws the shown lines, read again from the file; false on a short read.
bool DrawLines(FileHandle file, const ViewerState& v) {
  // Large enough for a whole line, as RunViewer finds LineLen within a probe of the same size.
  char line[kProbeBytes];
  FileSeek(file, static_cast<uint64_t>(v.TopLine) * v.LineLen);
  // The CR LF is read but not shown: 80 bytes give 78 characters, clear of the scroll bar in
  // column 79.
  uint16_t shown = v.LineLen >= 2 ? v.LineLen - 2 : 0;
  for (uint16_t i = 1; i <= v.VisibleLines; ++i) {
    if (!FileRead(file, v.LineLen, line)) return false;
    WriteText(i == v.CurRow ? kCurrentAttr : kTextAttr, 0, i, std::string_view(line, shown));
  }
  return true;
}

void DrawControls(const ViewerState& v) {
  for (int i = 0; i < kButtonCount; ++i)
    WriteText(v.ViewerButton == i + 1 ? kCurrentButtonAttr : kButtonAttr, kButtons[i].Col, kBarRow, ButtonText(i));
  for (uint16_t row = 2; row <= 22; ++row) PutCell(kTrackCell, kScrollCol, row);
  PutCell(kUpArrowCell, kScrollCol, 1);
  PutCell(kDownArrowCell, kScrollCol, 23);
  PutCell(kThumbCell, kScrollCol, ThumbRow(v));
}

// True when the press pressed a button (a second press on the current one).
bool HandleMouse(ViewerState& v, const InputEventRecord& event) {
  if (event.MouseButtons != 1) return false;
  uint16_t x = event.MouseX;
  uint16_t y = event.MouseY;
  bool pressed = false;
  if (y == kBarRow) {
    for (int i = 0; i < kButtonCount; ++i) {
      if (x >= kButtons[i].Col && x < kButtons[i].Col + kButtonWidth) {
        // Compared before the button becomes current, so a first press only selects it.
        if (v.ViewerButton == i + 1) pressed = true;
        v.ViewerButton = static_cast<uint8_t>(i + 1);
      }
    }
  }
  if (x == kScrollCol) {
    if (y == 1) {
      LineUp(v);
    } else if (y == 23) {
      LineDown(v);
    } else if (y >= 2 && y <= 22) {
      uint16_t thumb = ThumbRow(v);
      if (y < thumb)
        PageUp(v);
      else if (y > thumb)
        PageDown(v);
    }
  }
  return pressed;
}

void HandleKey(ViewerState& v, const InputEventRecord& event) {
  // Home's scan code lies below the ones KeyCode gives: told from the whole key.
  if (event.KeyWord == keys::kHome.Word()) {
    FirstPage(v);
    return;
  }
  switch (event.KeyCode) {
    case keys::kScanDown:
      LineDown(v);
      break;
    case keys::kScanPgDn:
      PageDown(v);
      break;
    case keys::kScanUp:
      LineUp(v);
      break;
    case keys::kScanPgUp:
      PageUp(v);
      break;
    case keys::kScanEnd:
      LastPage(v);
      break;
    case keys::kScanTab:
      // Tab steps through the visible rows and wraps to the first without scrolling.
      v.CurRow = v.CurRow >= v.VisibleLines ? 1 : v.CurRow + 1;
      break;
    case keys::kScanRight:
      // Wraps from the last button to the first: 3 % 3 + 1 is 1.
      v.ViewerButton = static_cast<uint8_t>(v.ViewerButton % kButtonCount + 1);
      break;
    case keys::kScanLeft:
      v.ViewerButton = static_cast<uint8_t>(v.ViewerButton == 1 ? kButtonCount : v.ViewerButton - 1);
      break;
    default:
      break;
  }
}

void PrintFromViewer(FileHandle file, const ViewerState& v, std::string_view title) {
  WriteText(kButtonAttr, kButtons[1].Col, kBarRow, ButtonText(1));
  Present();  // the print button shows released while the job runs
  SaveScreen();
  PrintFromScreen(file, v.LineLen, title);
  RestoreScreen();
}

// The viewer proper, once the file is open; returns when the operator leaves.
// The export, from its button or its key: the button shows released while
// the form is up.
void ExportFromViewer(FileHandle file, const ViewerState& v, std::string_view fileName, std::string_view title,
                      const ViewerTable* table) {
  WriteText(kButtonAttr, kButtons[2].Col, kBarRow, ButtonText(2));
  RunViewerExport(file, v.LineLen, fileName, title, table);
}

void RunViewer(FileHandle file, std::string_view fileName, std::string_view title, const ViewerTable* table,
               std::string_view documentTitle) {
  char probe[kProbeBytes];
  uint32_t got = FileReadSome(file, kProbeBytes, probe);
  ViewerState v;
  // The place of the first line feed, counted from 1, becomes the length of every line; a file
  // with none in its first 120 bytes is reported as a read error.
  v.LineLen = FindByte(0x0A, static_cast<uint16_t>(got), probe);
  if (v.LineLen == 0) {
    ShowMessage(ReadErrorText());
    return;
  }
  uint64_t size = FileSize(file);
  // At least 1 here, as the first line feed lies within the file; bytes after the last full line
  // are not counted.
  uint64_t lines = size / v.LineLen;
  v.LineCount = static_cast<int32_t>(lines < INT32_MAX ? lines : INT32_MAX);
  v.VisibleLines = static_cast<uint16_t>(v.LineCount < kMaxVisible ? v.LineCount : kMaxVisible);

  FillBox(kBarFillAttr, 0, kBarRow, 80, kBarRow + 1);
  WriteText(kBarTextAttr, 1, kBarRow, HelpBarText());
  FillBox(kBarFillAttr, 0, 0, 80, 1);
  WriteText(kBarTextAttr, 0, 0, title);

  for (;;) {
    // DrawLines seeks for itself, so it does not matter where printing or export left the file
    // position.
    if (!DrawLines(file, v)) {
      ShowMessage(ReadErrorText());
      return;
    }
    DrawControls(v);
    ShowMouse();
    const InputEventRecord event = WaitEvent();
    HideMouse();
    const bool pressed = HandleMouse(v, event);
    HandleKey(v, event);
    // Enter acts on the current button just as a second press does; F2 exports whichever button is
    // current.
    if (pressed || event.KeyCode == keys::kCharEnter) {
      if (v.ViewerButton == 1) return;
      if (v.ViewerButton == 2) {
        PrintFromViewer(file, v, documentTitle.empty() ? title : documentTitle);
      } else {
        ExportFromViewer(file, v, fileName, title, table);
      }
    } else if (event.KeyWord == keys::kF2.Word()) {
      ExportFromViewer(file, v, fileName, title, table);
    } else if (event.KeyCode == keys::kCharEsc) {
      return;
    }
  }
}

}  // namespace

void ViewTextFile(std::string_view fileName, std::string_view title, const ViewerTable* table,
                  std::string_view documentTitle) {
  SaveScreen();
  ClearScreen(kBackgroundCell);
  if (FileOpen(ReportHandle(), fileName))
    RunViewer(ReportHandle(), fileName, title, table, documentTitle);
  else
    ShowMessage(ReadErrorText());
  // Runs after a failed open and after each way out of RunViewer, so the saved screen always comes
  // back.
  FileClose(ReportHandle());
  RestoreScreen();
}

}  // namespace debitor
