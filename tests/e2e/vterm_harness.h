// End-to-end harness: runs the real debitor binary on a pseudo-terminal in a
// temporary directory of its own, feeds everything it writes to libvterm (an
// in-process terminal emulator) and reads back what a user would see: the
// characters and PC colours of the cells, the cursor, the terminal modes.
// Keys and mouse reports go in as the bytes a terminal would send.
//
//   VtermSession s;                       // 80 x 25
//   ASSERT_TRUE(s.Start());
//   ASSERT_TRUE(s.WaitForText(0, 21, "Программа"));
//   s.Send(vt::kDown);
//   s.Click(30, 15);                      // screen cell under the terminal's cell
//   s.Send(vt::kEsc);
//   int status; ASSERT_TRUE(s.WaitExit(status));
//
// Every wait ends as soon as its condition holds; its ceiling (kWaitCeilingMs)
// is generous, so that a loaded machine only makes a run slower, never a
// failure.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef DEBITOR_BINARY
#error "DEBITOR_BINARY must name the program under test"
#endif

namespace debitor::e2e {

// Bytes of the keys as an xterm sends them.
namespace vt {
constexpr const char* kEsc = "\x1b";
constexpr const char* kEnter = "\r";
constexpr const char* kTab = "\t";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kPgUp = "\x1b[5~";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kCtrlPgUp = "\x1b[5;5~";
constexpr const char* kCtrlPgDn = "\x1b[6;5~";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kInsert = "\x1b[2~";
constexpr const char* kDelete = "\x1b[3~";
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF4 = "\x1bOS";
constexpr const char* kF10 = "\x1b[21~";
// Keypad digit (application mode): "\x1bOp" is 0 .. "\x1bOy" is 9.
inline std::string KeypadDigit(int d) { return std::string("\x1bO") + static_cast<char>('p' + d); }
}  // namespace vt

// How long any wait may take before it counts as failed.
constexpr int kWaitCeilingMs = 30000;
// How long the program's output must pause before a wait judges the screen.
constexpr int kFrameQuietMs = 15;

class VtermSession {
 public:
  explicit VtermSession(int cols = 80, int rows = 25, std::string program = DEBITOR_BINARY)
      : cols_(cols), rows_(rows), program_(std::move(program)) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_ = VTermScreenCallbacks{};
    callbacks_.settermprop = &VtermSession::OnTermProp;
    callbacks_.bell = &VtermSession::OnBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    char tmpl[] = "/tmp/debitor-e2e-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }

  ~VtermSession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  VtermSession(const VtermSession&) = delete;
  VtermSession& operator=(const VtermSession&) = delete;

  // The working directory of the program (put data files here before Start).
  const std::string& Dir() const { return dir_; }
  // Extra environment for the program (e.g. {"LANG", "C"}); before Start.
  void SetEnv(std::string name, std::string value) { env_.emplace_back(std::move(name), std::move(value)); }
  // A cap on the size of any file the program writes (RLIMIT_FSIZE); before Start.
  void SetFileSizeLimit(uint64_t bytes) { fileSizeLimit_ = bytes; }

  bool Start() {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols_);
    ws.ws_row = static_cast<unsigned short>(rows_);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      unsetenv("DEBITOR_PALETTE");
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      for (auto& [name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
      if (fileSizeLimit_ != 0) {
        rlimit cap{fileSizeLimit_, fileSizeLimit_};
        setrlimit(RLIMIT_FSIZE, &cap);
      }
      execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  pid_t Pid() const { return pid_; }

  void Send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        Pump(5);
      } else {
        return;
      }
    }
  }

  // SGR mouse reports at a terminal cell (0-based); button 0 left, 1 middle, 2 right.
  static std::string MouseBytes(int col, int row, bool press, int button = 0) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
           (press ? "M" : "m");
  }
  void Press(int col, int row, int button = 0) { Send(MouseBytes(col, row, true, button)); }
  void Release(int col, int row, int button = 0) { Send(MouseBytes(col, row, false, button)); }
  // Press and release in one write: the fastest click there is.
  void Click(int col, int row, int button = 0) {
    Send(MouseBytes(col, row, true, button) + MouseBytes(col, row, false, button));
  }

  // Reads what the program writes for ms milliseconds (at least one look).
  void Pump(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      int wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, wait) > 0 && (pfd.revents & POLLIN)) {
        ReadAvailable();
        continue;
      }
      if (wait == 0) return;
    }
  }

  // Pumps until pred holds or timeoutMs pass.
  // The condition is judged only once the program's output has paused for
  // kFrameQuietMs: a frame reaches the terminal in pieces (the pty passes it
  // on in chunks), and a screen judged half-drawn would fail the checks that
  // follow the wait.
  bool WaitFor(const std::function<bool()>& pred, int timeoutMs = kWaitCeilingMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      ReadAvailable();
      bool settled = std::chrono::steady_clock::now() - lastOutput_ >= std::chrono::milliseconds(kFrameQuietMs);
      if (settled && pred()) return true;
      if (std::chrono::steady_clock::now() >= end) return pred();
      Pump(settled ? 10 : kFrameQuietMs);
    }
  }
  bool WaitForText(int row, int col, std::string_view utf8, int timeoutMs = kWaitCeilingMs) {
    return WaitFor([&] { return Text(row, col, CountChars(utf8)) == utf8; }, timeoutMs);
  }
  // Pumps until the program has written nothing for quietMs.
  void Settle(int quietMs = 60, int timeoutMs = kWaitCeilingMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t seen = output_.size();
    while (std::chrono::steady_clock::now() < end) {
      Pump(quietMs);
      if (output_.size() == seen) return;
      seen = output_.size();
    }
  }

  // Waits for the program to end; status as from waitpid.
  bool WaitExit(int& status, int timeoutMs = kWaitCeilingMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      ReadAvailable();
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        ReadAvailable();
        return true;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      Pump(10);
    }
  }

  // The terminal's new size; the kernel tells the program with SIGWINCH.
  void Resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // --- what the terminal shows (terminal cells, 0-based) ---
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  std::string Text(int row, int col, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) {
      VTermScreenCell cell;
      if (!GetCell(col + i, row, cell)) break;
      uint32_t ch = cell.chars[0] ? cell.chars[0] : ' ';
      AppendUtf8(out, ch);
    }
    return out;
  }
  std::string Row(int row) const { return Text(row, 0, cols_); }
  // The cell's colours as a PC attribute (background high, foreground low),
  // whichever way they were written (the 16 basic colours, the 256-colour
  // cube's nearest entries, 24-bit VGA colours); -1 when they are the
  // terminal's defaults or none of the 16 PC colours.
  int PcAttr(int col, int row) const {
    VTermScreenCell cell;
    if (!GetCell(col, row, cell)) return -1;
    int fg = PcColour(cell.fg, true), bg = PcColour(cell.bg, false);
    if (fg < 0 || bg < 0 || cell.attrs.reverse) return -1;
    return bg << 4 | fg;
  }
  // A colour as the terminal holds it.
  struct TermColour {
    enum Kind { Default, Indexed, Rgb } kind = Default;
    int index = -1;    // Indexed: 0-255
    uint32_t rgb = 0;  // Rgb: 0xRRGGBB
    bool operator==(const TermColour&) const = default;
  };
  static TermColour Indexed(int index) { return {TermColour::Indexed, index, 0}; }
  static TermColour Rgb(uint32_t rgb) { return {TermColour::Rgb, -1, rgb}; }
  // The cell's foreground and background as the terminal holds them.
  std::pair<TermColour, TermColour> Colours(int col, int row) const {
    VTermScreenCell cell;
    if (!GetCell(col, row, cell)) return {};
    return {Held(cell.fg, true), Held(cell.bg, false)};
  }
  bool DefaultColours(int col, int row) const {
    VTermScreenCell cell;
    return GetCell(col, row, cell) && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  }
  int CursorCol() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
  }
  int CursorRow() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
  }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool AltScreen() const { return altScreen_; }
  int MouseMode() const { return mouseMode_; }  // VTERM_PROP_MOUSE_*
  int Bells() const { return bells_; }
  // Everything the program has written so far.
  const std::string& Output() const { return output_; }

 private:
  static int CountChars(std::string_view utf8) {
    int n = 0;
    for (char c : utf8)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
  }
  static void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  static TermColour Held(const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return {};
    if (VTERM_COLOR_IS_INDEXED(&c)) return Indexed(c.indexed.idx);
    return Rgb(static_cast<uint32_t>(c.rgb.red) << 16 | static_cast<uint32_t>(c.rgb.green) << 8 | c.rgb.blue);
  }
  // A colour the terminal holds back to the PC's: the ANSI order of the 16
  // basic colours, the cube entries nearest to VGA, the VGA colours exactly.
  static int PcColour(const VTermColor& c, bool fg) {
    static const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    static const int kCube[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    static const uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    TermColour held = Held(c, fg);
    if (held.kind == TermColour::Indexed && held.index < 16) return kAnsiToPc[held.index & 7] | (held.index & 8);
    for (int pc = 0; pc < 16; ++pc) {
      if (held.kind == TermColour::Indexed && held.index == kCube[pc]) return pc;
      if (held.kind == TermColour::Rgb && held.rgb == kVga[pc]) return pc;
    }
    return -1;
  }
  bool GetCell(int col, int row, VTermScreenCell& cell) const {
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return false;
    VTermPos pos{row, col};
    return vterm_screen_get_cell(screen_, pos, &cell) != 0;
  }
  void ReadAvailable() {
    char buf[8192];
    for (;;) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      lastOutput_ = std::chrono::steady_clock::now();
      output_.append(buf, static_cast<size_t>(n));
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
    }
  }
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VtermSession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self->cursorVisible_ = val->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: self->cursorShape_ = val->number; break;
      case VTERM_PROP_ALTSCREEN: self->altScreen_ = val->boolean != 0; break;
      case VTERM_PROP_MOUSE: self->mouseMode_ = val->number; break;
      default: break;
    }
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<VtermSession*>(user)->bells_;
    return 1;
  }

  int cols_, rows_;
  std::string program_;
  std::string dir_;
  std::vector<std::pair<std::string, std::string>> env_;
  rlim_t fileSizeLimit_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
  std::chrono::steady_clock::time_point lastOutput_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool altScreen_ = false;
  int mouseMode_ = VTERM_PROP_MOUSE_NONE;
  int bells_ = 0;
};

}  // namespace debitor::e2e
