#include "platform/renderer.h"

#include <cstring>

#include "common/cp866.h"

namespace debitor {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The full block that fills windows and bars.
constexpr uint8_t kFullBlock = 0xDB;

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

// The VGA text mode's palette; the cube's entries are 16 + 36 r + 6 g + b
// over the levels 0, 95, 135, 175, 215, 255, and 232-255 the greys 8 + 10 k.
const PaletteEntry kVgaPalette[16] = {
    {0x00, 0x00, 0x00, 16},   // black
    {0x00, 0x00, 0xAA, 19},   // blue
    {0x00, 0xAA, 0x00, 34},   // green
    {0x00, 0xAA, 0xAA, 37},   // cyan
    {0xAA, 0x00, 0x00, 124},  // red
    {0xAA, 0x00, 0xAA, 127},  // magenta
    {0xAA, 0x55, 0x00, 130},  // brown
    {0xAA, 0xAA, 0xAA, 248},  // light grey
    {0x55, 0x55, 0x55, 240},  // dark grey
    {0x55, 0x55, 0xFF, 63},   // light blue
    {0x55, 0xFF, 0x55, 83},   // light green
    {0x55, 0xFF, 0xFF, 87},   // light cyan
    {0xFF, 0x55, 0x55, 203},  // light red
    {0xFF, 0x55, 0xFF, 207},  // light magenta
    {0xFF, 0xFF, 0x55, 227},  // yellow
    {0xFF, 0xFF, 0xFF, 231},  // white
};

const char* const kPaletteVariable = "DEBITOR_PALETTE";

ColourMode ChooseColourMode(const char* colorterm, const char* term, const char* palette) {
  if (palette && std::strcmp(palette, "terminal") == 0) return ColourMode::Basic;
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourMode::Rgb;
  if (term && std::strstr(term, "256color")) return ColourMode::Cube256;
  return ColourMode::Basic;
}

const char* const kTooSmallMessage = "Нужен экран 80 x 25 (80 columns x 25 rows needed)";

int SgrForeground(uint8_t pc) {
  pc &= 0x0F;
  return pc < 8 ? 30 + kPcToAnsi[pc] : 90 + kPcToAnsi[pc - 8];
}

int SgrBackground(uint8_t pc) {
  pc &= 0x0F;
  return pc < 8 ? 40 + kPcToAnsi[pc] : 100 + kPcToAnsi[pc - 8];
}

void Renderer::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  valid_ = false;
}

bool Renderer::ToScreen(int termCol, int termRow, int& col, int& row) const {
  if (TooSmall()) return false;
  col = termCol - OffsetCol();
  row = termRow - OffsetRow();
  return col >= 0 && col < kScreenCols && row >= 0 && row < kScreenRows;
}

void Renderer::MoveTo(int col, int row, std::string& out) {
  if (row == curRow_ && col == curCol_) return;
  if (row == curRow_ && curCol_ >= 0 && col > curCol_) {
    out += "\x1b[";
    if (col - curCol_ > 1) AppendNumber(out, col - curCol_);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(out, row + OffsetRow() + 1);
    out += ';';
    AppendNumber(out, col + OffsetCol() + 1);
    out += 'H';
  }
  curCol_ = col;
  curRow_ = row;
}

void Renderer::AppendColour(uint8_t pc, bool foreground, std::string& out) const {
  const PaletteEntry& e = kVgaPalette[pc & 0x0F];
  switch (mode_) {
    case ColourMode::Basic:
      AppendNumber(out, foreground ? SgrForeground(pc) : SgrBackground(pc));
      break;
    case ColourMode::Cube256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, e.cube);
      break;
    case ColourMode::Rgb:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, e.r);
      out += ';';
      AppendNumber(out, e.g);
      out += ';';
      AppendNumber(out, e.b);
      break;
  }
}

void Renderer::SetAttr(uint8_t attr, std::string& out) {
  if (attr_ == attr) return;
  uint8_t fg = attr & 0x0F;
  uint8_t bg = attr >> 4;
  bool fgChanged = attr_ < 0 || (attr_ & 0x0F) != fg;
  bool bgChanged = attr_ < 0 || (attr_ >> 4) != bg;
  out += "\x1b[";
  if (fgChanged) AppendColour(fg, true, out);
  if (fgChanged && bgChanged) out += ';';
  if (bgChanged) AppendColour(bg, false, out);
  out += 'm';
  attr_ = attr;
}

void Renderer::PaintSurround(std::string& out) {
  const int left = OffsetCol(), top = OffsetRow();
  const int right = cols_ - left - kScreenCols, bottom = rows_ - top - kScreenRows;
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return;
  SetCursorShown(false, out);
  SetAttr(0x00, out);  // black on black
  auto blanks = [&](int row, int col, int count) {
    if (count <= 0) return;
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, col + 1);
    out += 'H';
    out.append(static_cast<size_t>(count), ' ');
  };
  for (int row = 0; row < rows_; ++row) {
    if (row < top || row >= top + kScreenRows) {
      blanks(row, 0, cols_);
    } else {
      blanks(row, 0, left);
      blanks(row, left + kScreenCols, right);
    }
  }
  curCol_ = curRow_ = -1;
}

void Renderer::SetCursorShown(bool shown, std::string& out) {
  if (cursorShown_ == (shown ? 1 : 0)) return;
  out += shown ? "\x1b[?25h" : "\x1b[?25l";
  cursorShown_ = shown ? 1 : 0;
}

void Renderer::Render(const FrameView& frame, std::string& out) {
  if (TooSmall()) {
    if (valid_ && tooSmallShown_) return;
    SetCursorShown(false, out);
    out += "\x1b[0m\x1b[2J\x1b[H";
    attr_ = -1;
    curCol_ = curRow_ = -1;
    // All glyphs are one column wide: cut the message at the terminal's width.
    int shown = 0;
    for (const char* p = kTooSmallMessage; *p && shown < cols_; ++shown) {
      const char* start = p++;
      while ((static_cast<uint8_t>(*p) & 0xC0) == 0x80) ++p;
      out.append(start, static_cast<size_t>(p - start));
    }
    tooSmallShown_ = true;
    valid_ = true;
    return;
  }
  bool full = !valid_ || tooSmallShown_;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    attr_ = -1;
    curCol_ = curRow_ = -1;
    tooSmallShown_ = false;
    PaintSurround(out);
  }
  if (frame.cells) {
    const Cells& cells = *frame.cells;
    bool hidden = false;
    for (int i = 0; i < kScreenCells; ++i) {
      uint16_t cell = cells[static_cast<size_t>(i)];
      if (!full && cell == front_[static_cast<size_t>(i)]) continue;
      if (!hidden) {
        // The cursor stays out of sight while cells are written.
        SetCursorShown(false, out);
        hidden = true;
      }
      int col = i % kScreenCols;
      int row = i / kScreenCols;
      MoveTo(col, row, out);
      auto ch = static_cast<uint8_t>(cell & 0xFF);
      auto attr = static_cast<uint8_t>(cell >> 8);
      if (ch == kFullBlock) {
        // A blank in the block's colour: fonts draw the block glyph short of
        // the cell's edges, a background always fills it.
        uint8_t fg = attr & 0x0F;
        SetAttr(static_cast<uint8_t>(fg << 4 | fg), out);
        out += ' ';
      } else {
        SetAttr(attr, out);
        AppendUtf8(out, Cp866Glyph(ch));
      }
      front_[static_cast<size_t>(i)] = cell;
      // Past the terminal's last column the cursor waits to wrap: unknown.
      curCol_ = (col + 1 + OffsetCol() < cols_) ? col + 1 : -1;
    }
  }
  valid_ = true;
  bool visible = frame.cursorVisible && frame.cursorCol >= 0 && frame.cursorCol < kScreenCols &&
                 frame.cursorRow >= 0 && frame.cursorRow < kScreenRows;
  if (visible) {
    int shape = frame.cursorUnderline ? 4 : 2;
    if (shape != cursorShape_) {
      out += "\x1b[";
      AppendNumber(out, shape);
      out += " q";
      cursorShape_ = shape;
    }
    MoveTo(frame.cursorCol, frame.cursorRow, out);
    SetCursorShown(true, out);
  } else {
    SetCursorShown(false, out);
  }
}

}  // namespace debitor
