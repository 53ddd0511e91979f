// Turns frames of the 80 x 25 cell screen into the bytes that bring a
// terminal up to date: a front buffer holds what the terminal shows, and only
// the cells that differ from it are written, with cursor moves, SGR colours
// and UTF-8 glyphs.  A full block (0xDB) is written as a blank whose
// background is the cell's foreground colour: it looks the same, and no font
// can leave a gap in it.  Pure: it writes into a string and touches no
// descriptor.
//
// Colours are the PC text screen's own (the VGA palette), whatever palette
// the terminal has for its 16 basic colours: 24-bit colour where the
// terminal takes it, else the nearest entries of the 256-colour cube (16-255,
// the same in every terminal), else the 16 basic colours (the Linux console,
// whose palette is VGA).  On a terminal larger than the screen, the area
// around it is blank on black.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace debitor {

// The SGR colour numbers of a PC colour (0-15, PC order: blue is 1, red 4).
int SgrForeground(uint8_t pcColour);
int SgrBackground(uint8_t pcColour);

// How colours are written.
enum class ColourMode : uint8_t {
  Basic,    // SGR 30-37, 90-97 / 40-47, 100-107: the terminal's own palette
  Cube256,  // SGR 38;5;N / 48;5;N, N the nearest entry of the cube (16-255)
  Rgb,      // SGR 38;2;R;G;B / 48;2;R;G;B: the VGA colours exactly
};

// The PC's 16 colours as the VGA text mode shows them, and the entry of the
// 256-colour cube nearest to each.
struct PaletteEntry {
  uint8_t r, g, b;
  uint8_t cube;
};
extern const PaletteEntry kVgaPalette[16];

// The environment variable that chooses the terminal's own palette: with
// the value "terminal" the 16 basic colours are sent whatever the terminal
// can show.
extern const char* const kPaletteVariable;

// The mode for a terminal: COLORTERM "truecolor" or "24bit" gives Rgb, else
// a TERM that names 256 colours gives Cube256, else Basic; a palette choice
// of "terminal" gives Basic.  Null stands for an unset variable.
ColourMode ChooseColourMode(const char* colorterm, const char* term, const char* palette);

// The line shown instead of the screen when the terminal is too small.
extern const char* const kTooSmallMessage;

class Renderer {
 public:
  // The terminal's size in cells; forgets what the terminal shows, so the
  // next frame is drawn whole.
  void Resize(int cols, int rows);
  // The next frame is drawn whole, and the cursor's visibility and shape are
  // sent again (after the terminal was given back and taken over, or anything
  // else that may have spoilt the terminal's contents and modes).
  void Invalidate() {
    valid_ = false;
    cursorShown_ = -1;
    cursorShape_ = -1;
  }

  // How colours are written from the next frame on (drawn whole).
  void SetColourMode(ColourMode mode) {
    mode_ = mode;
    Invalidate();
  }
  ColourMode Mode() const { return mode_; }

  // Appends to out what turns the terminal's contents into this frame.
  void Render(const FrameView& frame, std::string& out);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  bool TooSmall() const { return cols_ < kScreenCols || rows_ < kScreenRows; }
  // Where the screen's cell (0, 0) stands on the terminal (0-based).
  int OffsetCol() const { return TooSmall() ? 0 : (cols_ - kScreenCols) / 2; }
  int OffsetRow() const { return TooSmall() ? 0 : (rows_ - kScreenRows) / 2; }
  // A terminal cell as a screen cell; false when it lies outside the screen.
  bool ToScreen(int termCol, int termRow, int& col, int& row) const;

 private:
  void MoveTo(int col, int row, std::string& out);  // screen coordinates
  void SetAttr(uint8_t attr, std::string& out);
  void SetCursorShown(bool shown, std::string& out);
  // One colour of an SGR sequence, foreground or background.
  void AppendColour(uint8_t pc, bool foreground, std::string& out) const;
  // Blanks on black around the screen, on a terminal larger than it.
  void PaintSurround(std::string& out);

  int cols_ = kScreenCols;
  int rows_ = kScreenRows;
  bool valid_ = false;
  Cells front_{};
  // What the terminal's cursor and colours are known to be; -1 unknown.
  int curCol_ = -1;
  int curRow_ = -1;
  int attr_ = -1;
  int cursorShown_ = -1;
  int cursorShape_ = -1;  // 4 underline, 2 block
  bool tooSmallShown_ = false;
  ColourMode mode_ = ColourMode::Basic;
};

}  // namespace debitor
