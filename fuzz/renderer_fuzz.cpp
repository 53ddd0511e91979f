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
//   centred on a larger terminal;
// - the cursor is shown, with the frame's shape and at the frame's cell,
//   exactly when the frame shows it;
// - a terminal smaller than 80 x 25 shows the one-line message instead, cut
//   at its width, and no cursor;
// - the same frame rendered again writes nothing.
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

// A PC colour back from the terminal's colour index; -1 for a default colour.
int PcColour(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -1;
  static const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiToPc[c.indexed.idx & 7] | (c.indexed.idx & 8);
}

uint32_t Shown(const VTermScreenCell& cell) { return cell.chars[0] == 0 ? U' ' : cell.chars[0]; }

std::string At(int col, int row) { return " at column " + std::to_string(col) + ", row " + std::to_string(row); }

void CheckScreen(const Emulator& term, const debitor::Renderer& renderer, const Cells& cells,
                 const debitor::FrameView& frame) {
  if (renderer.TooSmall()) {
    std::u32string message;
    for (const char* p = debitor::kTooSmallMessage; *p;) {
      auto b = static_cast<uint8_t>(*p);
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
      ++p;
      for (int i = 0; i < extra; ++i) c = c << 6 | (static_cast<uint8_t>(*p++) & 0x3F);
      message += c;
    }
    for (int col = 0; col < renderer.Cols(); ++col) {
      char32_t want = col < static_cast<int>(message.size()) ? message[static_cast<size_t>(col)] : U' ';
      Check(Shown(term.Cell(col, 0)) == want, "the too-small message is not shown", At(col, 0));
    }
    Check(!term.cursorVisible, "the cursor shows over the too-small message");
    return;
  }
  const int offCol = renderer.OffsetCol(), offRow = renderer.OffsetRow();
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
      if (PcColour(shown.fg, true) != (attr & 0x0F) || PcColour(shown.bg, false) != wantBg)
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
  Cells cells{};
  debitor::FrameView frame;
  frame.cells = &cells;
  std::string out;
  int steps = 0;
  do {
    switch (input.Byte() % 8) {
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
    }
    out.clear();
    renderer.Render(frame, out);
    term.Write(out);
    CheckScreen(term, renderer, cells, frame);
    out.clear();
    renderer.Render(frame, out);
    Check(out.empty(), "the same frame rendered again writes something", out);
  } while (!input.Empty() && ++steps < 64);
  return 0;
}
