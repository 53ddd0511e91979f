/*
 * Keeps the text screen as an array of cells in one shared state and changes it purely in memory.
 * The drawing functions turn column and row into a linear index and drop what falls outside the
 * array, while SaveScreen and RestoreScreen copy whole frames to and from the slots. Present is
 * the step that reaches the terminal. The drawing functions take no lock themselves, so a thread
 * that draws beside another has to hold ScreenLock around its calls.
 */
#include "console/screen.h"

#include <array>

namespace debitor {

namespace {

// Also the index of the slot filled last, so the first save goes to slot 2.
uint8_t saveDepth = 1;

}  // namespace

uint8_t ScreenSaveDepth() { return saveDepth; }

namespace {

struct ScreenState {
  Cells cells{};
  std::array<Cells, 8> slots{};  // slots 2 to 7 hold saved screens
  int cursorCol = 0;
  int cursorRow = 0;
  bool underline = true;
  bool blinkDisabled = false;
  std::array<char, kScreenCells> rowText{};
};

ScreenState& S() {
  static ScreenState state;
  return state;
}

// Checks only the linear index, not the column: column 80 of row 0 is index 80, the first cell of
// row 1. WriteText relies on this to run on into the next row.
inline void Put(int index, uint8_t ch, uint8_t attr) {
  if (index < 0 || index >= kScreenCells) return;
  S().cells[static_cast<size_t>(index)] = static_cast<uint16_t>(attr << 8 | ch);
}

inline int Index(int col, int row) { return row * kScreenCols + col; }

}  // namespace

// x2 and y2 are exclusive: x1 = 2 and x2 = 5 fill columns 2, 3 and 4. DrawFrame takes its x2 and
// y2 as inclusive.
void FillBox(uint8_t attr, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  for (int row = y1; row < y2; ++row)
    for (int col = x1; col < x2; ++col) Put(Index(col, row), 0xDB, attr);
}

void DrawFrame(uint8_t attr, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  for (int col = x1; col <= x2; ++col) Put(Index(col, y1), 0xC4, attr);
  for (int col = x1; col <= x2; ++col) Put(Index(col, y2), 0xC4, attr);
  // The corners come after the horizontal lines, which have already written to those four cells.
  Put(Index(x1, y1), 0xDA, attr);
  Put(Index(x2, y1), 0xBF, attr);
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    Put(Index(x2, row), 0xB3, attr);
    Put(Index(x1, row), 0xB3, attr);
  }
  Put(Index(x1, y2), 0xC0, attr);
  Put(Index(x2, y2), 0xD9, attr);
}

void WriteText(uint8_t attr, uint16_t col, uint16_t row, std::string_view text) {
  int index = Index(col, row);
  for (char ch : text) Put(index++, static_cast<uint8_t>(ch), attr);
}

void PutCell(uint16_t cell, uint16_t col, uint16_t row) {
  Put(Index(col, row), static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8));
}

void SetCellAttribute(uint16_t col, uint16_t row, uint8_t attr) {
  int index = Index(col, row);
  if (index < 0 || index >= kScreenCells) return;
  uint16_t& cell = S().cells[static_cast<size_t>(index)];
  cell = static_cast<uint16_t>(attr << 8 | (cell & 0xFF));
}

void ClearScreen(uint16_t cell) { S().cells.fill(cell); }

void SaveScreen() {
  // At depth 7 the call does nothing: the depth and the slots stay as they are.
  if (saveDepth + 1 >= 8) return;
  ++saveDepth;
  S().slots[saveDepth] = S().cells;
}

void RestoreScreen() {
  if (saveDepth - 1 < 1) return;
  S().cells = S().slots[saveDepth];
  --saveDepth;
}

void SetCursor(uint16_t col, uint16_t row) {
  S().cursorCol = col;
  S().cursorRow = row;
}

void DisableBlink() { S().blinkDisabled = true; }

void SetTextMode() {
  S().cells.fill(0x0720);
  S().blinkDisabled = false;
  S().underline = true;
  S().cursorCol = 0;
  S().cursorRow = 0;
}

void SetCursorUnderline(bool underline) { S().underline = underline; }

uint16_t CellAt(int col, int row) {
  int index = Index(col, row);
  if (index < 0 || index >= kScreenCells) return 0;
  return S().cells[static_cast<size_t>(index)];
}
uint8_t CharAt(int col, int row) { return static_cast<uint8_t>(CellAt(col, row) & 0xFF); }
uint8_t AttrAt(int col, int row) { return static_cast<uint8_t>(CellAt(col, row) >> 8); }

std::string_view RowText(int row, int col, int count) {
  auto& s = S();
  int start = Index(col, row);
  if (start < 0) start = 0;
  if (start + count > kScreenCells) count = kScreenCells - start;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i)
    s.rowText[static_cast<size_t>(start + i)] = static_cast<char>(s.cells[static_cast<size_t>(start + i)] & 0xFF);
  // The view points into a shared buffer at the cells' own offset, so a later call over the same
  // cells overwrites its text.
  return std::string_view(s.rowText.data() + start, static_cast<size_t>(count));
}

int CursorCol() { return S().cursorCol; }
int CursorRow() { return S().cursorRow; }
bool CursorUnderline() { return S().underline; }
bool BlinkDisabled() { return S().blinkDisabled; }
const Cells& ScreenCells() { return S().cells; }

std::recursive_mutex& ScreenLock() {
  static std::recursive_mutex lock;
  return lock;
}

void Present() {
  Terminal* terminal = Plat().terminal;
  // The frame points at the live cells, so the lock is kept until the terminal call returns. The
  // mutex is recursive, so a thread already holding it can present.
  std::lock_guard<std::recursive_mutex> guard(ScreenLock());
  FrameView frame;
  frame.cells = &S().cells;
  frame.cursorCol = S().cursorCol;
  frame.cursorRow = S().cursorRow;
  frame.cursorVisible = S().cursorRow >= 0 && S().cursorRow < kScreenRows && S().cursorCol >= 0 &&
                        S().cursorCol < kScreenCols;
  frame.cursorUnderline = S().underline;
  terminal->Present(frame);
}

void ResetScreen() {
  auto& s = S();
  s.cells.fill(0x0720);
  for (auto& slot : s.slots) slot.fill(0);
  s.cursorCol = 0;
  s.cursorRow = 0;
  s.underline = true;
  s.blinkDisabled = false;
  saveDepth = 1;
}

}  // namespace debitor
