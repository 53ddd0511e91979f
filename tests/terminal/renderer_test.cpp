// The renderer: its output is played on a small model terminal that knows
// exactly the sequences a renderer may send (anything else fails the test),
// and the model must then show the frame: glyphs, colours, cursor.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/cp866.h"

namespace debitor {
namespace {

// A colour as a terminal holds it: its default, one of its 256 indexed
// colours (0-15 the basic ones in ANSI order), or 24-bit.
struct Colour {
  enum Kind { Default, Indexed, Rgb } kind = Default;
  int value = 0;  // the index, or 0xRRGGBB
  bool operator==(const Colour&) const = default;
};
Colour Index(int i) { return {Colour::Indexed, i}; }
Colour Rgb(int rgb) { return {Colour::Rgb, rgb}; }
std::ostream& operator<<(std::ostream& os, const Colour& c) {
  return os << (c.kind == Colour::Default ? "default" : c.kind == Colour::Indexed ? "index " : "rgb ") << std::hex
            << c.value << std::dec;
}

// A terminal of the given size that plays CUP, CUF, SGR (0, 30-37, 90-97,
// 40-47, 100-107, 38;5;N, 48;5;N, 38;2;R;G;B, 48;2;R;G;B), ED 2, DECTCEM and
// DECSCUSR, and UTF-8 text.
class ModelTerminal {
 public:
  struct Cell {
    char32_t ch = ' ';
    Colour fg, bg;
  };
  ModelTerminal(int cols, int rows) : cols_(cols), rows_(rows), cells_(static_cast<size_t>(cols * rows)) {}

  void Play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i);
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "raw control byte " << int(b) << " written";
        ++i;
      } else {
        char32_t c;
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len; ++k) c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
        Put(c);
        i += len;
      }
    }
  }

  const Cell& At(int atCol, int atRow) const { return cells_[static_cast<size_t>(atRow * cols_ + atCol)]; }
  int col = 0, row = 0;
  bool cursorShown = true;
  int shape = 0;
  int writes = 0;

 private:
  void Put(char32_t c) {
    if (col >= cols_) {
      ADD_FAILURE() << "text written past the last column (the terminal would wrap)";
      return;
    }
    cells_[static_cast<size_t>(row * cols_ + col)] = Cell{c, fg_, bg_};
    ++writes;
    ++col;
  }
  size_t Sequence(const std::string& s, size_t i) {
    if (i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      bool priv = j < s.size() && s[j] == '?';
      if (priv) ++j;
      std::vector<int> params;
      int cur = -1;
      for (; j < s.size(); ++j) {
        char c = s[j];
        if (c >= '0' && c <= '9') {
          cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
        } else if (c == ';') {
          params.push_back(cur);
          cur = -1;
        } else {
          break;
        }
      }
      params.push_back(cur);
      if (j >= s.size()) {
        ADD_FAILURE() << "sequence cut off";
        return s.size();
      }
      char final = s[j];
      auto p = [&](size_t n, int d) { return n < params.size() && params[n] >= 0 ? params[n] : d; };
      if (priv && params.size() == 1 && params[0] == 25 && (final == 'h' || final == 'l')) {
        cursorShown = final == 'h';
      } else if (!priv && final == ' ' && j + 1 < s.size() && s[j + 1] == 'q') {
        shape = p(0, 0);
        return j + 2;
      } else if (!priv && final == 'H') {
        row = p(0, 1) - 1;
        col = p(1, 1) - 1;
        EXPECT_TRUE(row >= 0 && row < rows_ && col >= 0 && col < cols_) << "cursor moved off the terminal";
      } else if (!priv && final == 'C') {
        col += p(0, 1);
        EXPECT_LT(col, cols_);
      } else if (!priv && final == 'J' && p(0, 0) == 2) {
        for (Cell& c : cells_) c = Cell{' ', fg_, bg_};
      } else if (!priv && final == 'm') {
        for (size_t n = 0; n < params.size(); ++n) {
          int v = params[n] < 0 ? 0 : params[n];
          if (v == 0) {
            fg_ = bg_ = Colour{};
          } else if (v >= 30 && v <= 37) {
            fg_ = Index(v - 30);
          } else if (v >= 90 && v <= 97) {
            fg_ = Index(v - 90 + 8);
          } else if (v >= 40 && v <= 47) {
            bg_ = Index(v - 40);
          } else if (v >= 100 && v <= 107) {
            bg_ = Index(v - 100 + 8);
          } else if ((v == 38 || v == 48) && n + 2 < params.size() && params[n + 1] == 5) {
            EXPECT_TRUE(params[n + 2] >= 0 && params[n + 2] <= 255) << "colour index " << params[n + 2];
            (v == 38 ? fg_ : bg_) = Index(params[n + 2]);
            n += 2;
          } else if ((v == 38 || v == 48) && n + 4 < params.size() && params[n + 1] == 2) {
            int rgb = 0;
            for (size_t k = 2; k <= 4; ++k) {
              EXPECT_TRUE(params[n + k] >= 0 && params[n + k] <= 255) << "colour part " << params[n + k];
              rgb = rgb << 8 | params[n + k];
            }
            (v == 38 ? fg_ : bg_) = Rgb(rgb);
            n += 4;
          } else {
            ADD_FAILURE() << "SGR " << v;
          }
        }
      } else {
        ADD_FAILURE() << "unexpected sequence ending in '" << final << "'";
      }
      return j + 1;
    }
    ADD_FAILURE() << "unexpected escape";
    return i + 2;
  }

  int cols_, rows_;
  std::vector<Cell> cells_;
  Colour fg_, bg_;
};

FrameView Frame(const Cells& cells, int col = 0, int row = 50, bool underline = true) {
  FrameView f;
  f.cells = &cells;
  f.cursorCol = col;
  f.cursorRow = row;
  f.cursorVisible = row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  f.cursorUnderline = underline;
  return f;
}

// The VGA palette and the cube entries nearest to it, written out here
// from the palette's definition (the cube's nearness is checked below).
constexpr int kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int kNearestCube[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// PC order to ANSI order: blue is PC 1, ANSI 4.
constexpr int kPcToAnsiIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// How a PC colour should reach the terminal in each mode.
Colour Expected(int pc, ColourMode mode) {
  switch (mode) {
    case ColourMode::Basic: return Index(kPcToAnsiIndex[pc]);
    case ColourMode::Cube256: return Index(kNearestCube[pc]);
    case ColourMode::Rgb: return Rgb(kVga[pc]);
  }
  return {};
}

// The model shows exactly these cells, the screen placed at (dx, dy), and
// blanks on black elsewhere.
void ExpectShows(const ModelTerminal& t, const Cells& cells, int cols, int rows, int dx, int dy,
                 ColourMode mode = ColourMode::Basic) {
  int wrong = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const auto& m = t.At(c, r);
      int sc = c - dx, sr = r - dy;
      if (sc >= 0 && sc < kScreenCols && sr >= 0 && sr < kScreenRows) {
        uint16_t cell = cells[static_cast<size_t>(sr * kScreenCols + sc)];
        auto attr = static_cast<uint8_t>(cell >> 8);
        bool ok;
        if ((cell & 0xFF) == 0xDB) {
          // The full block: a blank filled with the block's colour.
          ok = m.ch == ' ' && m.bg == Expected(attr & 0x0F, mode);
        } else {
          ok = m.ch == Cp866Glyph(static_cast<uint8_t>(cell & 0xFF)) && m.fg == Expected(attr & 0x0F, mode) &&
               m.bg == Expected(attr >> 4, mode);
        }
        if (!ok && ++wrong <= 5)
          ADD_FAILURE() << "screen cell " << sc << "," << sr << " wrong: " << m.fg << " on " << m.bg;
      } else if ((m.ch != ' ' || m.bg != Expected(0, mode)) && ++wrong <= 5) {
        ADD_FAILURE() << "outside cell " << c << "," << r << " is not a blank on black: " << m.bg;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

Cells RandomCells(std::mt19937& rng) {
  Cells cells;
  for (auto& c : cells) c = static_cast<uint16_t>(rng() & 0xFFFF);
  return cells;
}

TEST(Renderer, PcColoursMapToAnsiSgr) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (uint8_t pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(SgrForeground(pc), fg[pc]) << int(pc);
    EXPECT_EQ(SgrBackground(pc), fg[pc] + 10) << int(pc);
  }
}

// The cube entries of the table are the nearest to the VGA colours among
// 16-255 (the terminal's own first 16 never count): the cube's levels 0, 95,
// 135, 175, 215, 255 and the greys 8 + 10 k, as every terminal has them.
TEST(Renderer, TheCubeEntriesAreTheNearestToVga) {
  auto entry = [](int i) {
    if (i >= 232) {
      int v = 8 + 10 * (i - 232);
      return v << 16 | v << 8 | v;
    }
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    int k = i - 16;
    return levels[k / 36] << 16 | levels[k / 6 % 6] << 8 | levels[k % 6];
  };
  auto distance = [](int a, int b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
      int x = (a >> shift & 0xFF) - (b >> shift & 0xFF);
      d += x * x;
    }
    return d;
  };
  for (int pc = 0; pc < 16; ++pc) {
    int best = 16;
    for (int i = 17; i < 256; ++i)
      if (distance(entry(i), kVga[pc]) < distance(entry(best), kVga[pc])) best = i;
    EXPECT_EQ(kNearestCube[pc], best) << "PC colour " << pc;
    const PaletteEntry& e = kVgaPalette[pc];
    EXPECT_EQ(e.r << 16 | e.g << 8 | e.b, kVga[pc]) << "PC colour " << pc;
    EXPECT_EQ(e.cube, kNearestCube[pc]) << "PC colour " << pc;
  }
}

TEST(Renderer, TheColourModeFollowsTheTerminal) {
  struct Case {
    const char* colorterm;
    const char* term;
    const char* palette;
    ColourMode mode;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", nullptr, ColourMode::Rgb},
      {"24bit", "xterm", nullptr, ColourMode::Rgb},
      {"truecolor", nullptr, nullptr, ColourMode::Rgb},
      {nullptr, "xterm-256color", nullptr, ColourMode::Cube256},
      {nullptr, "putty-256color", nullptr, ColourMode::Cube256},
      {"", "screen-256color", nullptr, ColourMode::Cube256},
      {"yes", "rxvt-unicode-256color", nullptr, ColourMode::Cube256},
      {nullptr, "xterm", nullptr, ColourMode::Basic},
      {nullptr, "linux", nullptr, ColourMode::Basic},
      {nullptr, "screen", nullptr, ColourMode::Basic},
      {nullptr, nullptr, nullptr, ColourMode::Basic},
      {"truecolor", "xterm-256color", "terminal", ColourMode::Basic},
      {nullptr, "xterm-256color", "terminal", ColourMode::Basic},
      {"truecolor", "xterm-256color", "", ColourMode::Rgb},
      {nullptr, "xterm-256color", "vga", ColourMode::Cube256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColourMode(c.colorterm, c.term, c.palette), c.mode)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-") << " " << (c.palette ? c.palette : "-");
  }
  EXPECT_STREQ(kPaletteVariable, "DEBITOR_PALETTE");
}

// Every attribute, text and full blocks, on a larger terminal, in each mode:
// the cells show the PC colours as the mode writes them, the surround is
// black in the same way, and the updates keep to the mode.
TEST(Renderer, EveryAttributeReachesTheTerminalInEachMode) {
  for (ColourMode mode : {ColourMode::Basic, ColourMode::Cube256, ColourMode::Rgb}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Cells cells;
    cells.fill(0x0720);
    for (int a = 0; a < 256; ++a) {
      cells[static_cast<size_t>(a)] = static_cast<uint16_t>(a << 8 | 'A');
      cells[static_cast<size_t>(400 + a)] = static_cast<uint16_t>(a << 8 | 0xDB);
    }
    Renderer r;
    r.SetColourMode(mode);
    EXPECT_EQ(r.Mode(), mode);
    r.Resize(100, 30);
    ModelTerminal t(100, 30);
    std::string out;
    r.Render(Frame(cells), out);
    t.Play(out);
    ExpectShows(t, cells, 100, 30, 10, 2, mode);
    for (int a = 0; a < 256; ++a) cells[static_cast<size_t>(800 + a)] = static_cast<uint16_t>((255 - a) << 8 | 'z');
    out.clear();
    r.Render(Frame(cells), out);
    t.Play(out);
    ExpectShows(t, cells, 100, 30, 10, 2, mode);
  }
  // A change of mode draws everything again in the new one.
  Cells cells;
  cells.fill(0x1E41);
  Renderer r;
  r.Resize(90, 27);
  ModelTerminal t(90, 27);
  std::string out;
  r.Render(Frame(cells), out);
  r.SetColourMode(ColourMode::Rgb);
  out.clear();
  r.Render(Frame(cells), out);
  t.Play(out);
  ExpectShows(t, cells, 90, 27, 5, 1, ColourMode::Rgb);
}

TEST(Renderer, FramesAndTheirUpdatesShowExactlyAtEverySize) {
  struct Size {
    int cols, rows, dx, dy;
  };
  for (Size size : {Size{80, 25, 0, 0}, Size{100, 30, 10, 2}, Size{81, 26, 0, 0}, Size{132, 43, 26, 9}}) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    std::mt19937 rng(static_cast<unsigned>(size.cols * 100 + size.rows));
    Renderer r;
    r.Resize(size.cols, size.rows);
    ModelTerminal t(size.cols, size.rows);
    Cells cells = RandomCells(rng);
    std::string out;
    r.Render(Frame(cells), out);
    t.Play(out);
    ExpectShows(t, cells, size.cols, size.rows, size.dx, size.dy);
    for (int step = 0; step < 20; ++step) {
      // A few changes here and there, sometimes a run, sometimes a whole row.
      int n = static_cast<int>(rng() % 30);
      for (int k = 0; k < n; ++k) cells[rng() % kScreenCells] = static_cast<uint16_t>(rng() & 0xFFFF);
      if (step % 5 == 0) {
        size_t start = rng() % (kScreenCells - 80);
        for (size_t k = 0; k < 80; ++k) cells[start + k] ^= 0x1100;
      }
      out.clear();
      int writesBefore = t.writes;
      r.Render(Frame(cells), out);
      t.Play(out);
      ExpectShows(t, cells, size.cols, size.rows, size.dx, size.dy);
      EXPECT_LE(t.writes - writesBefore, n + 80);  // only changed cells are written
    }
  }
}

TEST(Renderer, OnlyChangedCellsAreWritten) {
  Renderer r;
  r.Resize(80, 25);
  ModelTerminal t(80, 25);
  Cells cells;
  cells.fill(0x9FB0);
  std::string out;
  r.Render(Frame(cells), out);
  t.Play(out);
  EXPECT_EQ(t.writes, kScreenCells);

  out.clear();
  r.Render(Frame(cells), out);
  EXPECT_EQ(out, "") << "an unchanged frame writes nothing";

  cells[5 * 80 + 10] = 0x4F00 | 'A';
  out.clear();
  r.Render(Frame(cells), out);
  int before = t.writes;
  t.Play(out);
  EXPECT_EQ(t.writes - before, 1);
  EXPECT_LT(out.size(), 30u) << out;
  ExpectShows(t, cells, 80, 25, 0, 0);

  // A full redraw after Invalidate.
  r.Invalidate();
  out.clear();
  r.Render(Frame(cells), out);
  before = t.writes;
  t.Play(out);
  EXPECT_EQ(t.writes - before, kScreenCells);
}

TEST(Renderer, EveryCp866ByteShowsItsPcGlyph) {
  Cells cells;
  cells.fill(0x0720);
  for (int b = 0; b < 256; ++b) cells[static_cast<size_t>(b)] = static_cast<uint16_t>(0x0700 | b);
  Renderer r;
  r.Resize(80, 25);
  ModelTerminal t(80, 25);
  std::string out;
  r.Render(Frame(cells), out);
  t.Play(out);  // fails on any raw control byte
  struct Glyph {
    uint8_t byte;
    char32_t code;
  };
  const Glyph glyphs[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},
      {0x10, U'►'}, {0x11, U'◄'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'},
      {0x7F, U'⌂'}, {0x80, U'А'}, {0xAF, U'п'}, {0xB0, U'░'}, {0xC4, U'─'}, {0xDC, U'▄'}, {0xE0, U'р'},
      {0xF0, U'Ё'}, {0xFC, U'№'}, {0xFF, 0x00A0}};
  for (const Glyph& g : glyphs) EXPECT_EQ(t.At(g.byte % 80, g.byte / 80).ch, g.code) << int(g.byte);
  for (int b = 0; b < 256; ++b) {
    if (b == 0xDB) continue;  // the full block: below
    EXPECT_EQ(t.At(b % 80, b / 80).ch, Cp866Glyph(static_cast<uint8_t>(b))) << b;
  }
}

// The full block fills every window and bar; a font's block glyph may fall
// short of the cell's top, so it goes out as a blank in its colour.
TEST(Renderer, FullBlockIsABlankInTheBlocksColour) {
  Cells cells;
  cells.fill(0x1F41);
  for (int col = 10; col < 50; ++col) {
    cells[static_cast<size_t>(3 * 80 + col)] = 0x03DB;   // cyan block on black
    cells[static_cast<size_t>(4 * 80 + col)] = 0x7CDB;   // light red block on grey
  }
  cells[5 * 80] = 0x0FDB;  // white
  Renderer r;
  r.Resize(80, 25);
  ModelTerminal t(80, 25);
  std::string out;
  r.Render(Frame(cells), out);
  t.Play(out);
  EXPECT_EQ(out.find("\xE2\x96\x88"), std::string::npos) << "the block glyph U+2588 was written";
  EXPECT_EQ(t.At(10, 3).ch, U' ');
  EXPECT_EQ(t.At(10, 3).bg, Index(6));   // cyan
  EXPECT_EQ(t.At(49, 4).ch, U' ');
  EXPECT_EQ(t.At(49, 4).bg, Index(9));   // light red
  EXPECT_EQ(t.At(0, 5).bg, Index(15));   // white
  EXPECT_EQ(t.At(50, 3).ch, U'A');
  EXPECT_EQ(t.At(50, 3).bg, Index(4));   // the next cell has its own colours again
  EXPECT_EQ(t.At(50, 3).fg, Index(15));
  ExpectShows(t, cells, 80, 25, 0, 0);

  // A block that turns into text and back is written each time.
  cells[3 * 80 + 20] = 0x0358;
  out.clear();
  r.Render(Frame(cells), out);
  t.Play(out);
  EXPECT_EQ(t.At(20, 3).ch, U'X');
  cells[3 * 80 + 20] = 0x03DB;
  out.clear();
  r.Render(Frame(cells), out);
  t.Play(out);
  EXPECT_EQ(t.At(20, 3).ch, U' ');
  EXPECT_EQ(t.At(20, 3).bg, Index(6));
}

TEST(Renderer, CursorFollowsTheFrame) {
  Renderer r;
  r.Resize(100, 30);
  ModelTerminal t(100, 30);
  Cells cells;
  cells.fill(0x0720);
  std::string out;
  r.Render(Frame(cells, 35, 35), out);  // parked below the last row
  t.Play(out);
  EXPECT_FALSE(t.cursorShown);

  out.clear();
  r.Render(Frame(cells, 12, 7, true), out);
  t.Play(out);
  EXPECT_TRUE(t.cursorShown);
  EXPECT_EQ(t.shape, 4);
  EXPECT_EQ(t.col, 12 + 10);
  EXPECT_EQ(t.row, 7 + 2);
  EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);

  out.clear();
  r.Render(Frame(cells, 13, 7, false), out);
  t.Play(out);
  EXPECT_EQ(t.shape, 2);
  EXPECT_EQ(t.col, 13 + 10);
  EXPECT_NE(out.find("\x1b[2 q"), std::string::npos);

  // The same frame again: nothing to say.
  out.clear();
  r.Render(Frame(cells, 13, 7, false), out);
  EXPECT_EQ(out, "");

  // Drawing with the cursor shown ends with the cursor back in place.
  cells[0] = 0x1E41;
  out.clear();
  r.Render(Frame(cells, 13, 7, false), out);
  t.Play(out);
  EXPECT_TRUE(t.cursorShown);
  EXPECT_EQ(t.col, 23);
  EXPECT_EQ(t.row, 9);

  out.clear();
  r.Render(Frame(cells, 0, 50), out);
  t.Play(out);
  EXPECT_FALSE(t.cursorShown);
}

TEST(Renderer, AfterInvalidateTheCursorIsSetAgain) {
  // The terminal was given back meanwhile (a stop): its cursor is shown again
  // and has the terminal's own shape, whatever the renderer last sent.
  Cells cells;
  cells.fill(0x0720);
  for (bool underline : {true, false}) {
    Renderer r;
    r.Resize(80, 25);
    ModelTerminal t(80, 25);
    std::string out;
    r.Render(Frame(cells, 12, 7, underline), out);
    out.clear();
    r.Render(Frame(cells, 0, 50), out);  // parked: hidden
    t.Play(out);
    ASSERT_FALSE(t.cursorShown);

    t.cursorShown = true;
    t.shape = 0;
    r.Invalidate();
    out.clear();
    r.Render(Frame(cells, 0, 50), out);
    t.Play(out);
    EXPECT_FALSE(t.cursorShown) << "a parked cursor stays out of sight";

    t.cursorShown = true;
    t.shape = 0;
    r.Invalidate();
    out.clear();
    r.Render(Frame(cells, 12, 7, underline), out);
    t.Play(out);
    EXPECT_TRUE(t.cursorShown);
    EXPECT_EQ(t.shape, underline ? 4 : 2) << "the shape is sent again";
  }
}

TEST(Renderer, TooSmallTerminalShowsTheMessageUntilResized) {
  Cells cells;
  cells.fill(0x9FB0);
  for (auto [cols, rows] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{40, 10}}) {
    Renderer r;
    r.Resize(cols, rows);
    ModelTerminal t(cols, rows);
    std::string out;
    r.Render(Frame(cells, 5, 5), out);
    t.Play(out);
    int length = 0;
    for (const char* p = kTooSmallMessage; *p; ++p) length += (static_cast<uint8_t>(*p) & 0xC0) != 0x80;
    EXPECT_EQ(t.writes, std::min(cols, length)) << "only the message, cut at the width";
    EXPECT_GT(length, 20);
    EXPECT_FALSE(t.cursorShown);
    EXPECT_EQ(t.At(0, 0).ch, U'Н');
    out.clear();
    r.Render(Frame(cells, 5, 5), out);
    EXPECT_EQ(out, "") << "the message is written once";
    // Large enough again: everything is drawn.
    r.Resize(80, 25);
    ModelTerminal big(80, 25);
    out.clear();
    r.Render(Frame(cells), out);
    big.Play(out);
    ExpectShows(big, cells, 80, 25, 0, 0);
  }
}

TEST(Renderer, ResizeRedrawsEverythingAtTheNewPlace) {
  std::mt19937 rng(7);
  Cells cells = RandomCells(rng);
  Renderer r;
  r.Resize(80, 25);
  std::string out;
  r.Render(Frame(cells), out);
  r.Resize(90, 27);
  ModelTerminal t(90, 27);  // a terminal whose contents are whatever
  out.clear();
  r.Render(Frame(cells), out);
  t.Play(out);
  ExpectShows(t, cells, 90, 27, 5, 1);
}

TEST(Renderer, TerminalCellsTranslateToScreenCells) {
  struct Case {
    int cols, rows, tc, tr;
    bool on;
    int col, row;
  };
  const Case cases[] = {
      {80, 25, 0, 0, true, 0, 0},      {80, 25, 79, 24, true, 79, 24}, {100, 30, 10, 2, true, 0, 0},
      {100, 30, 89, 26, true, 79, 24}, {100, 30, 9, 2, false, 0, 0},   {100, 30, 90, 10, false, 0, 0},
      {100, 30, 50, 1, false, 0, 0},   {100, 30, 50, 27, false, 0, 0}, {101, 26, 50, 0, true, 40, 0},
      {60, 20, 5, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    Renderer r;
    r.Resize(c.cols, c.rows);
    int col = -1, row = -1;
    bool on = r.ToScreen(c.tc, c.tr, col, row);
    EXPECT_EQ(on, c.on) << c.cols << "x" << c.rows << " at " << c.tc << "," << c.tr;
    if (c.on) {
      EXPECT_EQ(col, c.col);
      EXPECT_EQ(row, c.row);
    }
  }
}

}  // namespace
}  // namespace debitor
