// The terminal's input path: bytes through the decoder into keys and mouse
// reports, the reports into the mouse latch.
//
// Input: four bytes that seed how the bytes are cut into reads and where the
// Esc timeout runs out, two bytes for the terminal's size, then the bytes
// the terminal sends.
//
// Invariants:
// - without a timeout in between, the keys and reports do not depend on how
//   the bytes were cut into reads (a sequence, a UTF-8 letter or a mouse
//   report split over two reads decodes as in one), except where the bytes
//   hold a run of sequence parameters longer than any sequence (noise that
//   the decoder drops as it comes);
// - after a timeout nothing is pending, and no more than kMaxSequence bytes
//   are ever kept;
// - every key carries a code; every report names at most one button;
// - the same bytes as the text of a bracketed paste (any end marker in them
//   taken out) give typed characters only, however they are cut: no Esc,
//   Enter, Tab or other control key, no report; the printable ASCII bytes
//   of the text in order, each letter of the upper half at most once per
//   lead byte; and after the paste a lone Esc is the Esc key again;
// - the latch: every press on the screen is seen by the next look, a look
//   reports only buttons pressed since the last look or still held, and
//   always a cell of the 80 x 25 screen.
#include <cstdint>
#include <string>
#include <vector>

#include "console/mouse_latch.h"
#include "fuzz_support.h"
#include "platform/input_decoder.h"
#include "platform/keys.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace {

using debitor::DecodedInput;
using debitor::InputDecoder;
using debitor::MouseReport;
using debitor::fuzz::Check;
using debitor::fuzz::Fail;

struct Rng {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

std::string Describe(const std::vector<DecodedInput>& items) {
  std::string s;
  for (const DecodedInput& in : items) {
    if (in.kind == DecodedInput::Key) {
      s += "key " + std::to_string(in.key.Word()) + "; ";
    } else {
      s += "mouse " + std::to_string(in.mouse.kind) + "/" + std::to_string(in.mouse.button) + " at " +
           std::to_string(in.mouse.col) + "," + std::to_string(in.mouse.row) + "; ";
    }
  }
  return s;
}

bool Same(const std::vector<DecodedInput>& a, const std::vector<DecodedInput>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind) return false;
    if (a[i].kind == DecodedInput::Key) {
      if (a[i].key.Word() != b[i].key.Word() || a[i].key.keypad != b[i].key.keypad) return false;
    } else {
      const MouseReport &x = a[i].mouse, &y = b[i].mouse;
      if (x.kind != y.kind || x.button != y.button || x.col != y.col || x.row != y.row) return false;
    }
  }
  return true;
}

// A run of parameter and intermediate bytes longer than any sequence.
bool HasOverlongParameters(const std::string& bytes) {
  size_t run = 0;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    run = (b >= 0x20 && b <= 0x3F) ? run + 1 : 0;
    if (run > 56) return true;
  }
  return false;
}

void CheckItems(const std::vector<DecodedInput>& items) {
  for (const DecodedInput& in : items) {
    if (in.kind == DecodedInput::Key) {
      Check(in.key.ch != 0 || in.key.scan != 0, "a key without any code");
    } else {
      uint16_t b = in.mouse.button;
      Check(b == 0 || b == 1 || b == 2 || b == 4, "a report names more than one button", Describe({in}));
    }
  }
}

// Feeds the reports to the console's latch as the terminal hands them on,
// looking at random points, and checks what each look reports.
void CheckLatch(const std::vector<DecodedInput>& items, Rng& rng, int cols, int rows) {
  debitor::Renderer renderer;
  renderer.Resize(cols, rows);
  debitor::MouseLatch latch;
  uint16_t pressedSinceLook = 0;
  uint16_t mayBeHeld = 0;
  auto look = [&] {
    debitor::MouseSample s = latch.Look();
    Check((s.buttons & ~7u) == 0, "a look reports a button the driver does not have");
    Check((s.buttons & pressedSinceLook) == pressedSinceLook, "a press was not seen by the next look");
    Check((s.buttons & ~(pressedSinceLook | mayBeHeld)) == 0, "a look reports a button neither pressed nor held");
    Check(s.col < debitor::kScreenCols && s.row < debitor::kScreenRows, "a look reports a cell off the screen");
    pressedSinceLook = 0;
  };
  for (const DecodedInput& in : items) {
    if (in.kind != DecodedInput::Mouse) continue;
    int col = 0, row = 0;
    bool onScreen = renderer.ToScreen(in.mouse.col, in.mouse.row, col, row);
    debitor::InputItem item;
    if (debitor::MakeInputItem(in, onScreen, col, row, item)) latch.Apply(item);
    if (in.mouse.kind == MouseReport::Press && onScreen && in.mouse.button != 0) {
      pressedSinceLook |= in.mouse.button;
      mayBeHeld |= in.mouse.button;
    } else if (in.mouse.kind == MouseReport::Release) {
      mayBeHeld = in.mouse.button == 0 ? 0 : static_cast<uint16_t>(mayBeHeld & ~in.mouse.button);
    }
    Check((latch.Held() & ~mayBeHeld) == 0, "the latch holds a button that was released");
    if (rng.Next() % 3 == 0) look();
  }
  look();
  look();
}

// The bytes with every paste end marker taken out (taking one out can join
// another: until none is left).
std::string WithoutPasteEnd(std::string bytes) {
  const std::string end = "\x1b[201~";
  for (size_t at; (at = bytes.find(end)) != std::string::npos;) bytes.erase(at, end.size());
  return bytes;
}

void CheckPaste(const std::string& text, Rng& rng) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  const std::string bytes = "\x1b[200~" + text + "\x1b[201~";
  for (size_t pos = 0; pos < bytes.size();) {
    size_t n = 1 + rng.Next() % 16;
    decoder.Feed(std::string_view(bytes).substr(pos, n), out);
    pos += n;
  }
  Check(!decoder.Pending(), "something pending after a paste's end");
  std::string ascii, typedAscii;
  size_t leads = 0, typedUpper = 0;
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) ascii += c;
    if (b >= 0xC0) ++leads;
  }
  for (const DecodedInput& in : out) {
    Check(in.kind == DecodedInput::Key, "a paste gives a mouse or focus report", Describe({in}));
    Check(in.key.ch >= 0x20 && in.key.ch != 0x7F, "a paste gives a key that is not a typed character",
          Describe({in}));
    if (in.key.ch < 0x80)
      typedAscii += static_cast<char>(in.key.ch);
    else
      ++typedUpper;
  }
  Check(typedAscii == ascii, "a paste's ASCII text is not typed as it stands", typedAscii + " / " + ascii);
  Check(typedUpper <= leads, "a paste types more letters of the upper half than it has lead bytes");
  out.clear();
  decoder.Feed("\x1b", out);
  decoder.Timeout(out);
  Check(out.size() == 1 && out[0].kind == DecodedInput::Key && out[0].key.Word() == debitor::keys::kEsc.Word(),
        "a lone Esc after a paste is not the Esc key", Describe(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::Input input(data, size);
  Rng rng{(static_cast<uint32_t>(input.Word()) << 16 | input.Word()) | 1};
  int cols = 1 + input.Byte() % 200;
  int rows = 1 + input.Byte() % 80;
  std::string bytes = input.Rest();

  // In one read.
  std::vector<DecodedInput> whole;
  {
    InputDecoder decoder;
    decoder.Feed(bytes, whole);
    decoder.Timeout(whole);
    Check(!decoder.Pending(), "something pending after the timeout");
  }
  CheckItems(whole);

  // Cut into reads of 1 to 16 bytes.
  std::vector<DecodedInput> cut;
  {
    InputDecoder decoder;
    for (size_t pos = 0; pos < bytes.size();) {
      size_t n = 1 + rng.Next() % 16;
      std::vector<DecodedInput> part;
      decoder.Feed(std::string_view(bytes).substr(pos, n), part);
      Check(decoder.PendingBytes() <= debitor::kMaxSequence, "the decoder keeps more than a sequence");
      cut.insert(cut.end(), part.begin(), part.end());
      pos += n;
    }
    decoder.Timeout(cut);
    Check(!decoder.Pending(), "something pending after the timeout");
  }
  CheckItems(cut);
  if (!HasOverlongParameters(bytes) && !Same(whole, cut))
    Fail("the decoding depends on how the bytes were cut into reads",
         "whole: " + Describe(whole) + "\ncut:   " + Describe(cut));

  // Cut, with the timeout running out now and then between reads.
  std::vector<DecodedInput> timed;
  {
    InputDecoder decoder;
    for (size_t pos = 0; pos < bytes.size();) {
      size_t n = 1 + rng.Next() % 16;
      decoder.Feed(std::string_view(bytes).substr(pos, n), timed);
      pos += n;
      if (rng.Next() % 4 == 0) {
        decoder.Timeout(timed);
        Check(!decoder.Pending(), "something pending after the timeout");
      }
    }
    decoder.Timeout(timed);
  }
  CheckItems(timed);
  CheckLatch(timed, rng, cols, rows);

  CheckPaste(WithoutPasteEnd(bytes), rng);
  return 0;
}
