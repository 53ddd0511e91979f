// The terminal's input bytes turned into keys in the PC convention and mouse
// reports.  The decoder knows nothing of file descriptors or clocks: bytes go
// in as they are read, and the caller says when the Esc timeout has run out
// for a sequence that has not been completed.  Every common encoding is
// accepted whatever TERM says (xterm CSI and SS3, rxvt, the Linux console).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace debitor {

// How long a lone Esc (or any unfinished sequence) waits for the rest.
constexpr int kEscTimeoutMs = 25;

// One SGR mouse report, in the terminal's own 0-based cells.
struct MouseReport {
  enum Kind { Press, Release, Motion, Wheel } kind = Press;
  // Bit of the PC mouse driver's mask: 1 left, 2 right, 4 middle; 0 when the
  // report names no button (motion with nothing held, extra buttons).
  uint16_t button = 0;
  int col = 0;
  int row = 0;
};

struct DecodedInput {
  enum Kind { Key, Mouse } kind = Key;
  KeyStroke key{};
  MouseReport mouse{};
};

class InputDecoder {
 public:
  // Takes in bytes as read; complete keys and reports are appended to out.
  // An unfinished sequence at the end is kept for the next call.
  void Feed(std::string_view bytes, std::vector<DecodedInput>& out);
  // True while an unfinished sequence waits for more bytes.
  bool Pending() const { return !pending_.empty(); }
  // The timeout ran out: a lone Esc becomes the Esc key, any other unfinished
  // sequence is dropped whole.
  void Timeout(std::vector<DecodedInput>& out);

 private:
  // Decodes one item at the front of buf; gives the bytes used, 0 when buf
  // holds only the start of an item.
  size_t DecodeOne(std::string_view buf, std::vector<DecodedInput>& out);
  size_t DecodeCsi(std::string_view buf, std::vector<DecodedInput>& out);
  size_t DecodeSs3(std::string_view buf, std::vector<DecodedInput>& out);
  size_t DecodeUtf8(std::string_view buf, std::vector<DecodedInput>& out);

  std::string pending_;
};

// The whole of one read in one go: bytes, and whether the timeout has run out
// after them.  For tests and simple callers.
std::vector<DecodedInput> DecodeInput(std::string_view bytes, bool timedOut = true);

}  // namespace debitor
