// The renderer given random frames, cursor states, terminal sizes and
// invalidations; its output goes into an emulated terminal (libvterm) of the
// same size, which must then show exactly the frame.
//
// Input: the terminal's size (two bytes), then steps: an operation byte and
// its arguments (changed cells, the cursor, a new size), as long as bytes
// last.
//
// Invariants, after every frame:
// - each of the 80 x 25 cells shows its CP866 glyph in its two PC colours,
//   written as the colour mode writes them (the terminal's 16 basic colours,
//   the nearest entries of the 256-colour cube, the VGA colours in 24 bits),
//   centred on a larger terminal, where every cell around it is a blank on
//   black in the same mode;
// - the cursor is shown, with the frame's shape and at the frame's cell,
//   exactly when the frame shows it;
// - a terminal smaller than 80 x 25 shows the one-line message instead, cut
//   at its width, and no cursor;
// - the same frame rendered again writes nothing.
// Where the screen stands and whether the terminal is too small are worked
// out here from the terminal's size, not asked of the renderer; the colours
// expected come from the VGA palette as written out here.
#include <vterm.h>

#include <cstdint>
#include <string>

#include "common/cp866.h"
#include "fuzz_support.h"
#include "platform/renderer.h"

namespace {

using debitor::Cells;
using debitor::kScreenCols;
using debitor::kScreenRows;
using debitor::fuzz::Check;
using debitor::fuzz::Fail;

struct Emulator {
  Emulator(int cols, int rows) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    callbacks = VTermScreenCallbacks{};
    callbacks.settermprop = &Emulator::OnProp;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  static int OnProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = val->number;
    return 1;
  }
  void Write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  void Resize(int cols, int rows) { vterm_set_size(vt, rows, cols); }
  VTermScreenCell Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return pos;
  }

  VTerm* vt;
  VTermScreen* screen;
  VTermScreenCallbacks callbacks;
  bool cursorVisible = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
};

// What a PC colour must be in the emulated terminal, for each mode: the
// ANSI order of the basic colours, the cube's nearest entries, VGA itself.
struct Expected {
  bool rgb;
  uint32_t value;  // the index, or 0xRRGGBB
};
Expected ExpectedColour(int pc, debitor::ColourMode mode) {
  static const uint32_t kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  static const uint32_t kCube[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  static const uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  switch (mode) {
    case debitor::ColourMode::Basic: return {false, kAnsi[pc]};
    case debitor::ColourMode::Cube256: return {false, kCube[pc]};
    case debitor::ColourMode::Rgb: return {true, kVga[pc]};
  }
  return {false, 0};
}

bool IsColour(const VTermColor& c, bool fg, int pc, debitor::ColourMode mode) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return false;
  Expected want = ExpectedColour(pc, mode);
  if (want.rgb)
    return VTERM_COLOR_IS_RGB(&c) && (static_cast<uint32_t>(c.rgb.red) << 16 | static_cast<uint32_t>(c.rgb.green) << 8 |
                                      c.rgb.blue) == want.value;
  return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == want.value;
}

// Where the screen stands on a terminal of this size, and whether it fits.
struct Placement {
  bool tooSmall;
  int col, row;
};
Placement PlacementFor(int cols, int rows) {
  if (cols < 80 || rows < 25) return {true, 0, 0};
  return {false, (cols - 80) / 2, (rows - 25) / 2};
}

uint32_t Shown(const VTermScreenCell& cell) { return cell.chars[0] == 0 ? U' ' : cell.chars[0]; }

std::string At(int col, int row) { return " at column " + std::to_string(col) + ", row " + std::to_string(row); }

void CheckScreen(const Emulator& term, int cols, int rows, debitor::ColourMode mode, const Cells& cells,
                 const debitor::FrameView& frame) {
  const Placement place = PlacementFor(cols, rows);
  if (place.tooSmall) {
    std::u32string message;
    for (const char* p = debitor::kTooSmallMessage; *p;) {
      auto b = static_cast<uint8_t>(*p);
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
      ++p;
      for (int i = 0; i < extra; ++i) c = c << 6 | (static_cast<uint8_t>(*p++) & 0x3F);
      message += c;
    }
    for (int col = 0; col < cols; ++col) {
      char32_t want = col < static_cast<int>(message.size()) ? message[static_cast<size_t>(col)] : U' ';
      Check(Shown(term.Cell(col, 0)) == want, "the too-small message is not shown", At(col, 0));
    }
    Check(!term.cursorVisible, "the cursor shows over the too-small message");
    return;
  }
  const int offCol = place.col, offRow = place.row;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      if (col >= offCol && col < offCol + kScreenCols && row >= offRow && row < offRow + kScreenRows) continue;
      VTermScreenCell shown = term.Cell(col, row);
      if (Shown(shown) != U' ' || !IsColour(shown.bg, false, 0, mode))
        Fail("a cell around the screen is not a blank on black", At(col, row));
    }
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      uint16_t cell = cells[static_cast<size_t>(row * kScreenCols + col)];
      VTermScreenCell shown = term.Cell(col + offCol, row + offRow);
      auto byte = static_cast<uint8_t>(cell & 0xFF);
      auto attr = static_cast<uint8_t>(cell >> 8);
      // The full block goes out as a blank in the block's colour.
      const bool block = byte == 0xDB;
      char32_t glyph = block ? U' ' : debitor::Cp866Glyph(byte);
      if (Shown(shown) != glyph)
        Fail("a cell shows the wrong glyph", "byte " + std::to_string(byte) + " shows U+" +
                                                 std::to_string(shown.chars[0]) + At(col, row));
      const int wantBg = block ? (attr & 0x0F) : (attr >> 4);
      if (!IsColour(shown.fg, true, attr & 0x0F, mode) || !IsColour(shown.bg, false, wantBg, mode))
        Fail("a cell shows the wrong colours", "attribute " + std::to_string(attr) + At(col, row));
    }
  }
  bool visible = frame.cursorVisible && frame.cursorCol >= 0 && frame.cursorCol < kScreenCols &&
                 frame.cursorRow >= 0 && frame.cursorRow < kScreenRows;
  Check(term.cursorVisible == visible, visible ? "the cursor is hidden" : "the cursor shows");
  if (visible) {
    VTermPos pos = term.Cursor();
    Check(pos.col == frame.cursorCol + offCol && pos.row == frame.cursorRow + offRow,
          "the cursor stands on the wrong cell", At(pos.col, pos.row));
    int shape = frame.cursorUnderline ? VTERM_PROP_CURSORSHAPE_UNDERLINE : VTERM_PROP_CURSORSHAPE_BLOCK;
    Check(term.cursorShape == shape, "the cursor has the wrong shape");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::Input input(data, size);
  int cols = 1 + input.Byte() % 160;
  int rows = 1 + input.Byte() % 60;
  Emulator term(cols, rows);
  debitor::Renderer renderer;
  renderer.Resize(cols, rows);
  debitor::ColourMode mode = debitor::ColourMode::Basic;
  Cells cells{};
  debitor::FrameView frame;
  frame.cells = &cells;
  std::string out;
  int steps = 0;
  do {
    switch (input.Byte() % 9) {
      case 0:  // a few cells change
      case 1:
      case 2: {
        uint32_t n = input.Below(64);
        for (uint32_t i = 0; i < n; ++i) cells[input.Below(debitor::kScreenCells)] = input.Word();
        break;
      }
      case 3: {  // a run of cells in one attribute (text written on the screen)
        uint32_t at = input.Below(debitor::kScreenCells);
        uint32_t n = input.Below(200);
        uint8_t attr = input.Byte();
        for (uint32_t i = 0; i < n && at + i < cells.size(); ++i)
          cells[at + i] = static_cast<uint16_t>(attr << 8 | input.Byte());
        break;
      }
      case 4:  // the cursor
        frame.cursorCol = static_cast<int>(input.Below(90)) - 5;
        frame.cursorRow = static_cast<int>(input.Below(32)) - 3;
        frame.cursorVisible = input.Flag();
        frame.cursorUnderline = input.Flag();
        break;
      case 5:  // the terminal is resized
        cols = 1 + input.Byte() % 160;
        rows = 1 + input.Byte() % 60;
        term.Resize(cols, rows);
        renderer.Resize(cols, rows);
        break;
      case 6:  // the terminal was given back and taken over again
        renderer.Invalidate();
        break;
      case 7:  // every cell changes
        for (auto& c : cells) c = input.Word();
        break;
      case 8: {  // another colour mode
        const debitor::ColourMode modes[] = {debitor::ColourMode::Basic, debitor::ColourMode::Cube256,
                                             debitor::ColourMode::Rgb};
        mode = modes[input.Byte() % 3];
        renderer.SetColourMode(mode);
        break;
      }
    }
    out.clear();
    renderer.Render(frame, out);
    term.Write(out);
    CheckScreen(term, cols, rows, mode, cells, frame);
    out.clear();
    renderer.Render(frame, out);
    Check(out.empty(), "the same frame rendered again writes something", out);
  } while (!input.Empty() && ++steps < 64);
  return 0;
}
