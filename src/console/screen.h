// The 80 x 25 text screen: cells of a CP866 character and an attribute, the
// drawing primitives, the stack of six saved screens and the hardware cursor.
// Drawing only changes the cells; Present() hands the current frame to the
// terminal, and every wait for input presents first.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/backend.h"

namespace debitor {

// Depth of the save stack: 1 when nothing is saved, up to 7.
uint8_t ScreenSaveDepth();

void FillBox(uint8_t attr, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void DrawFrame(uint8_t attr, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// Writes the CP866 text from (col, row) on; runs on into the next row past
// column 79.  Cells past the last one of the screen are dropped.
void WriteText(uint8_t attr, uint16_t col, uint16_t row, std::string_view text);
void PutCell(uint16_t cell, uint16_t col, uint16_t row);
void SetCellAttribute(uint16_t col, uint16_t row, uint8_t attr);
void ClearScreen(uint16_t cell);
void SaveScreen();
void RestoreScreen();
void SetCursor(uint16_t col, uint16_t row);
void DisableBlink();
void SetTextMode();

// Cursor shape: underline (insert mode) or block (overwrite mode).
void SetCursorUnderline(bool underline);

// Reading the screen back (for the windows that look at it, and for tests).
uint16_t CellAt(int col, int row);
uint8_t CharAt(int col, int row);
uint8_t AttrAt(int col, int row);
// The CP866 characters of one row from col, count cells long.
std::string_view RowText(int row, int col = 0, int count = kScreenCols);
int CursorCol();
int CursorRow();
bool CursorUnderline();
bool BlinkDisabled();
const Cells& ScreenCells();

// Hands the current frame to the terminal.
void Present();

// Held by whoever draws from another thread (the progress tick) and by Present.
std::recursive_mutex& ScreenLock();

// Back to the start-up state: blank screen, empty save stack, cursor at 0,0.
void ResetScreen();

}  // namespace debitor
