// The terminal's input bytes turned into keys in the PC convention, mouse
// reports and focus reports.  The decoder knows nothing of file descriptors or
// clocks: bytes go in as they are read, and the caller says when the Esc
// timeout has run out for a sequence that has not been completed.  Every
// common encoding is accepted whatever TERM says (xterm CSI and SS3, rxvt, the
// Linux console).
//
// The mouse wheel: a step away from the user is the Up key, a step towards
// him the Down key (gray arrows), so that every list that scrolls with the
// arrows scrolls with the wheel, and a wheel step is never a button press.
//
// A bracketed paste (the terminal asked with mode 2004: ESC [ 200 ~, the
// text, ESC [ 201 ~) is typed text only: its letters, digits and signs
// become typed characters; its Esc bytes, line ends, tabs and other control
// bytes are dropped, so that nothing pasted acts as a key (an Esc pasted at
// the main menu would end the program).  A paste whose end never comes ends
// after kPasteTimeoutMs without a byte.
//
// No sequence grows without limit: one that runs past kMaxSequence bytes
// without its final byte is dropped whole, the rest of it up to its final
// byte included, so that none of it is typed as keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace debitor {

// How long a lone Esc (or any unfinished sequence) waits for the rest.
constexpr int kEscTimeoutMs = 25;
// The longest sequence taken in (the longest real one, an SGR mouse report
// at a large terminal, is under 20 bytes).
constexpr size_t kMaxSequence = 32;
// How long a paste waits for more text (or its end) before it is over.
constexpr int kPasteTimeoutMs = 500;

// One SGR mouse report, in the terminal's own 0-based cells.
struct MouseReport {
  enum Kind { Press, Release, Motion } kind = Press;
  // Bit of the PC mouse driver's mask: 1 left, 2 right, 4 middle; 0 when the
  // report names no button (motion with nothing held, extra buttons).
  uint16_t button = 0;
  int col = 0;
  int row = 0;
};

struct DecodedInput {
  // Focus: the terminal's window gained (focusIn) or lost the focus.
  enum Kind { Key, Mouse, Focus } kind = Key;
  KeyStroke key{};
  MouseReport mouse{};
  bool focusIn = false;
};

class InputDecoder {
 public:
  // Takes in bytes as read; complete keys and reports are appended to out.
  // An unfinished sequence at the end is kept for the next call.
  void Feed(std::string_view bytes, std::vector<DecodedInput>& out);
  // True while an unfinished sequence waits for more bytes (or the rest of an
  // overlong one is being dropped).
  // A paste in progress is pending too (its end may have been lost).
  bool Pending() const { return !pending_.empty() || skipping_ || pasting_; }
  // How long the caller waits, from the last bytes, before Timeout.
  int TimeoutMs() const { return pasting_ ? kPasteTimeoutMs : kEscTimeoutMs; }
  // True between the start and the end of a bracketed paste.
  bool Pasting() const { return pasting_; }
  // The bytes kept for an unfinished sequence (never more than kMaxSequence).
  size_t PendingBytes() const { return pending_.size(); }
  // The timeout ran out: a lone Esc becomes the Esc key, any other unfinished
  // sequence is dropped whole; dropping the rest of an overlong one ends; a
  // paste ends, and what was kept of it is dropped (never an Esc).
  void Timeout(std::vector<DecodedInput>& out);

 private:
  // Decodes one item at the front of buf; gives the bytes used, 0 when buf
  // holds only the start of an item.
  size_t DecodeOne(std::string_view buf, std::vector<DecodedInput>& out);
  size_t DecodeCsi(std::string_view buf, std::vector<DecodedInput>& out);
  size_t DecodeSs3(std::string_view buf, std::vector<DecodedInput>& out);
  size_t DecodeUtf8(std::string_view buf, std::vector<DecodedInput>& out);
  // Decodes one byte or letter of a paste's text, or its end.
  size_t DecodePasted(std::string_view buf, std::vector<DecodedInput>& out);

  // Drops the bytes of an overlong sequence up to its final byte; gives the
  // bytes used.
  size_t Skip(std::string_view buf);

  std::string pending_;
  // The rest of an overlong sequence is being dropped.
  bool skipping_ = false;
  // Inside a bracketed paste.
  bool pasting_ = false;
};

// The whole of one read in one go: bytes, and whether the timeout has run out
// after them.  For tests and simple callers.
std::vector<DecodedInput> DecodeInput(std::string_view bytes, bool timedOut = true);

}  // namespace debitor
