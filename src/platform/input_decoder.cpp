#include "platform/input_decoder.h"

#include <algorithm>

#include "common/cp866.h"
#include "platform/keys.h"

namespace debitor {

namespace {

constexpr char kEscChar = '\x1B';

// The bytes a terminal sends for the keys that are single control bytes.
constexpr uint8_t kByteNul = 0x00;
constexpr uint8_t kByteBackspace = 0x08;
constexpr uint8_t kByteTab = 0x09;
constexpr uint8_t kByteLineFeed = 0x0A;
constexpr uint8_t kByteReturn = 0x0D;
constexpr uint8_t kByteEsc = 0x1B;
constexpr uint8_t kByteDelete = 0x7F;

// The end of a bracketed paste.
constexpr std::string_view kPasteEnd = "\x1b[201~";
// The parameter of the paste's start, ESC [ 200 ~.
constexpr int kPasteStartParam = 200;

using keys::kF11;
using keys::kF12;
constexpr KeyStroke kNone{keys::kCharNone, keys::kScanNone};

bool IsNone(const KeyStroke& k) { return k.ch == keys::kCharNone && k.scan == keys::kScanNone; }

void PushKey(std::vector<DecodedInput>& out, KeyStroke key) {
  DecodedInput in;
  in.kind = DecodedInput::Key;
  in.key = key;
  out.push_back(in);
}

// The PC's codes for the navigation keys held with Ctrl (those that have one).
KeyStroke WithCtrl(KeyStroke key) {
  switch (key.scan) {
    case keys::kScanPgUp: return keys::kCtrlPgUp;
    case keys::kScanPgDn: return keys::kCtrlPgDn;
    case keys::kScanLeft: return keys::kCtrlLeft;
    case keys::kScanRight: return keys::kCtrlRight;
    case keys::kScanEnd: return keys::kCtrlEnd;
    case keys::kScanHome: return keys::kCtrlHome;
    case keys::kScanUp: return keys::kCtrlUp;
    case keys::kScanDown: return keys::kCtrlDown;
    default: return key;
  }
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
bool CtrlModifier(int param) { return param >= 2 && ((param - 1) & 4) != 0; }

// The key of a "number ~" sequence (xterm, rxvt, Linux console).
KeyStroke TildeKey(int code) {
  switch (code) {
    case 1: case 7: return keys::kHome;
    case 2: return keys::kInsert;
    case 3: return keys::kDelete;
    case 4: case 8: return keys::kEnd;
    case 5: return keys::kPgUp;
    case 6: return keys::kPgDn;
    case 11: return keys::kF1;
    case 12: return keys::kF2;
    case 13: return keys::kF3;
    case 14: return keys::kF4;
    case 15: return keys::kF5;
    case 17: return keys::kF6;
    case 18: return keys::kF7;
    case 19: return keys::kF8;
    case 20: return keys::kF9;
    case 21: return keys::kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNone;
  }
}

// The key of a letter-final CSI or SS3 sequence.
KeyStroke LetterKey(char final) {
  switch (final) {
    case 'A': case 'a': return keys::kUp;
    case 'B': case 'b': return keys::kDown;
    case 'C': case 'c': return keys::kRight;
    case 'D': case 'd': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'P': return keys::kF1;
    case 'Q': return keys::kF2;
    case 'R': return keys::kF3;
    case 'S': return keys::kF4;
    default: return kNone;
  }
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<DecodedInput>& out) {
  pending_.append(bytes.data(), bytes.size());
  std::string_view all(pending_);
  size_t pos = 0;
  while (pos < all.size()) {
    if (skipping_) {
      pos += Skip(all.substr(pos));
      continue;
    }
    // No item is longer than kMaxSequence: one more byte shows an overlong one.
    std::string_view item = all.substr(pos, kMaxSequence + 1);
    size_t used = pasting_ ? DecodePasted(item, out) : DecodeOne(item, out);
    if (used == 0) {
      if (item.size() <= kMaxSequence) break;  // unfinished: wait for the rest
      // Overlong: dropped whole, the rest of it as it comes.
      skipping_ = true;
      used = item.size();
    }
    pos += used;
  }
  // What is kept is the start of one item, never more than kMaxSequence bytes.
  pending_.erase(0, pos);
}

size_t InputDecoder::Skip(std::string_view buf) {
  size_t i = 0;
  while (i < buf.size()) {
    auto c = static_cast<uint8_t>(buf[i]);
    if (c >= 0x20 && c <= 0x3F) {
      ++i;  // parameters and intermediates
      continue;
    }
    skipping_ = false;
    // The final byte goes with the sequence; anything else starts afresh.
    return c >= 0x40 && c <= 0x7E ? i + 1 : i;
  }
  return i;
}

void InputDecoder::Timeout(std::vector<DecodedInput>& out) {
  skipping_ = false;
  if (pasting_) {
    // The paste's end was lost: what was kept of it is text cut short.
    pasting_ = false;
    pending_.clear();
    return;
  }
  if (pending_.empty()) return;
  // A lone Esc is the key; the rest after it is decoded afresh (it cannot be
  // the start of a sequence, or it would not be pending alone).
  if (pending_[0] == kEscChar) {
    if (pending_.size() == 1) PushKey(out, keys::kEsc);
  }
  pending_.clear();
}

size_t InputDecoder::DecodeOne(std::string_view buf, std::vector<DecodedInput>& out) {
  auto b = static_cast<uint8_t>(buf[0]);
  if (b == kByteEsc) {
    if (buf.size() < 2) return 0;
    auto next = static_cast<uint8_t>(buf[1]);
    if (next == '[') return DecodeCsi(buf, out);
    if (next == 'O') return DecodeSs3(buf, out);
    if (next == kByteEsc) {
      PushKey(out, keys::kEsc);
      return 1;
    }
    if (next >= 0x20 && next < 0x7F) {
      // Alt with a key: the PC gives character 0 and the key's scan code.
      char lower = (next >= 'A' && next <= 'Z') ? static_cast<char>(next - 'A' + 'a') : static_cast<char>(next);
      uint8_t scan = keys::ScanForChar(static_cast<uint8_t>(lower));
      if (scan != keys::kScanNone) PushKey(out, KeyStroke{keys::kCharNone, scan});
      return 2;
    }
    if (next >= 0x80 || next < 0x20) {
      // Esc followed at once by a typed character or by Enter, Tab and the
      // other control keys (a paste, a fast macro): both keys.
      PushKey(out, keys::kEsc);
      return 1;
    }
    return 2;  // Alt with Backspace: nothing the PC would give.
  }
  if (b >= 0x80) return DecodeUtf8(buf, out);
  switch (b) {
    case kByteDelete:
    case kByteBackspace: PushKey(out, keys::kBackspace); return 1;
    case kByteReturn:
    case kByteLineFeed: PushKey(out, keys::kEnter); return 1;
    case kByteTab: PushKey(out, keys::kTab); return 1;
    case kByteNul: return 1;
    default: PushKey(out, keys::Typed(b)); return 1;
  }
}

size_t InputDecoder::DecodeCsi(std::string_view buf, std::vector<DecodedInput>& out) {
  // buf starts with ESC [.
  if (buf.size() < 3) return 0;
  char first = buf[2];
  if (first == '[') {
    // The Linux console's F1 to F5: ESC [ [ A .. E.
    if (buf.size() < 4) return 0;
    static const KeyStroke kLinuxF[] = {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kF5};
    char c = buf[3];
    if (c >= 'A' && c <= 'E') PushKey(out, kLinuxF[c - 'A']);
    return 4;
  }
  if (first == 'M') {
    // An old-style mouse report (three bytes follow); not asked for: dropped.
    if (buf.size() < 6) return 0;
    return 6;
  }
  // Parameters, then intermediates, then the final byte.
  size_t i = 2;
  char marker = 0;
  if (buf[i] == '<' || buf[i] == '?' || buf[i] == '>' || buf[i] == '=') marker = buf[i++];
  std::vector<int> params;
  int current = -1;
  for (;; ++i) {
    if (i >= buf.size()) return 0;
    char c = buf[i];
    if (c >= '0' && c <= '9') {
      current = (current < 0 ? 0 : current) * 10 + (c - '0');
      if (current > 100000) current = 100000;
    } else if (c == ';' || c == ':') {
      params.push_back(current);
      current = -1;
    } else {
      break;
    }
  }
  params.push_back(current);
  char final = buf[i];
  auto param = [&](size_t n, int dflt) { return n < params.size() && params[n] >= 0 ? params[n] : dflt; };

  if (marker == '<') {
    // SGR mouse: ESC [ < b ; x ; y M (press or motion) or m (release).
    if (final != 'M' && final != 'm') return i;  // broken: drop what came before
    int code = param(0, 0);
    if ((code & 64) && !(code & 128)) {
      // The wheel: up and down are the arrow keys; sideways is nothing.
      if (final == 'M' && (code & 3) == 0) PushKey(out, keys::kUp);
      if (final == 'M' && (code & 3) == 1) PushKey(out, keys::kDown);
      return i + 1;
    }
    if (code & 64) return i + 1;  // buttons beyond the wheel: nothing
    MouseReport r;
    r.col = param(1, 1) - 1;
    r.row = param(2, 1) - 1;
    int base = code & 3;
    if (code & 128) {
      r.button = 0;
    } else {
      r.button = base == 0 ? 1 : base == 1 ? 4 : base == 2 ? 2 : 0;
    }
    if (final == 'm') {
      r.kind = MouseReport::Release;
    } else if (code & 32) {
      r.kind = MouseReport::Motion;
    } else {
      r.kind = MouseReport::Press;
    }
    DecodedInput in;
    in.kind = DecodedInput::Mouse;
    in.mouse = r;
    out.push_back(in);
    return i + 1;
  }

  // Intermediate bytes (rxvt's '$' is a final of its own: Shift).
  if (final == '$' && marker == 0) {
    KeyStroke k = TildeKey(param(0, 0));
    if (!IsNone(k)) PushKey(out, k);
    return i + 1;
  }
  while (final >= 0x20 && final <= 0x2F) {
    ++i;
    if (i >= buf.size()) return 0;
    final = buf[i];
  }
  if (final < 0x40 || final > 0x7E) return i;  // not a sequence after all: drop the start
  if (marker != 0) return i + 1;               // replies and private sequences: dropped
  if ((final == 'I' || final == 'O') && params.size() == 1 && params[0] < 0) {
    // A focus report (asked for with mode 1004).
    DecodedInput in;
    in.kind = DecodedInput::Focus;
    in.focusIn = final == 'I';
    out.push_back(in);
    return i + 1;
  }

  KeyStroke k = kNone;
  bool ctrl = false;
  switch (final) {
    case '~':
      if (param(0, 0) == kPasteStartParam && params.size() == 1) {
        pasting_ = true;
        return i + 1;
      }
      k = TildeKey(param(0, 0));
      ctrl = CtrlModifier(param(1, 1));
      break;
    case '^':  // rxvt: with Ctrl
    case '@':  // rxvt: with Ctrl and Shift
      k = TildeKey(param(0, 0));
      ctrl = true;
      break;
    case 'Z':
      k = keys::kShiftTab;
      break;
    default:
      k = LetterKey(final);
      ctrl = CtrlModifier(param(1, 1));
      break;
  }
  if (ctrl) k = WithCtrl(k);
  if (!IsNone(k)) PushKey(out, k);
  return i + 1;
}

size_t InputDecoder::DecodeSs3(std::string_view buf, std::vector<DecodedInput>& out) {
  // buf starts with ESC O; some terminals put a modifier digit before the final.
  size_t i = 2;
  while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') ++i;
  if (i >= buf.size()) return 0;
  char final = buf[i];
  KeyStroke k = kNone;
  if (final >= 'p' && final <= 'y') {
    k = keys::Keypad(static_cast<char>('0' + (final - 'p')));
  } else {
    switch (final) {
      case 'n': k = keys::Keypad('.'); break;
      case 'M': k = keys::kEnter; break;
      case 'j': k = keys::kPadStar; break;
      case 'k': k = keys::kPadPlus; break;
      case 'm': k = keys::kPadMinus; break;
      case 'o': k = keys::kPadSlash; break;
      case 'l': k = keys::kPadComma; break;
      case 'X': k = keys::kPadEquals; break;
      default: k = LetterKey(final); break;
    }
  }
  if (final < 0x40 || final > 0x7E) return i;  // broken: drop the start
  if (!IsNone(k)) PushKey(out, k);
  return i + 1;
}

size_t InputDecoder::DecodeUtf8(std::string_view buf, std::vector<DecodedInput>& out) {
  auto b = static_cast<uint8_t>(buf[0]);
  size_t len;
  char32_t code;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    code = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    code = b & 0x07;
  } else {
    return 1;  // not a lead byte
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= buf.size()) return 0;
    auto c = static_cast<uint8_t>(buf[i]);
    if ((c & 0xC0) != 0x80) return i;  // broken: drop the part before
    code = code << 6 | (c & 0x3F);
  }
  int cp = Cp866FromUnicode(code);
  // Only the letters and signs of the upper half are typed this way; the PC
  // pictures of the control codes are not keys.
  if (cp >= 0x80) PushKey(out, keys::Typed(static_cast<uint8_t>(cp)));
  return len;
}

size_t InputDecoder::DecodePasted(std::string_view buf, std::vector<DecodedInput>& out) {
  auto b = static_cast<uint8_t>(buf[0]);
  if (b == kByteEsc) {
    size_t n = std::min(buf.size(), kPasteEnd.size());
    if (buf.substr(0, n) != kPasteEnd.substr(0, n)) return 1;  // an Esc in the text: dropped
    if (n < kPasteEnd.size()) return 0;                         // perhaps the end: wait for it
    pasting_ = false;
    return kPasteEnd.size();
  }
  if (b >= 0x80) return DecodeUtf8(buf, out);
  if (b >= 0x20 && b < 0x7F) PushKey(out, keys::Typed(b));
  return 1;  // control bytes are not text: dropped
}

std::vector<DecodedInput> DecodeInput(std::string_view bytes, bool timedOut) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.Feed(bytes, out);
  if (timedOut) decoder.Timeout(out);
  return out;
}

}  // namespace debitor
