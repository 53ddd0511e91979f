// The input decoder: terminal bytes to keys in the PC convention and mouse
// reports, whatever way the bytes are split into reads.
#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866.h"
#include "platform/keys.h"

namespace debitor {
namespace {

// Feeds terminal bytes to the decoder and compares the resulting events as text. Keys builds the
// expected text through Describe as well, so both sides are formatted alike and differ only when
// the events do. Tests of splitting, timeouts and pastes hold an InputDecoder themselves: Feed
// adds events to the caller's vector and may keep an unfinished sequence, Pending reports that,
// and Timeout settles it. DecodeInput takes a whole string at once, and there a lone Esc at the
// end comes out as the key.
std::string Describe(const std::vector<DecodedInput>& events) {
  std::string s;
  char buf[64];
  for (const DecodedInput& e : events) {
    if (e.kind == DecodedInput::Key) {
      // The keypad's 4, for instance, prints as "key(34,4B,pad) " and the 4 of the top row as
      // "key(34,05) ".
      snprintf(buf, sizeof buf, "key(%02X,%02X%s) ", e.key.ch, e.key.scan, e.key.keypad ? ",pad" : "");
    } else if (e.kind == DecodedInput::Focus) {
      snprintf(buf, sizeof buf, "focus(%s) ", e.focusIn ? "in" : "out");
    } else {
      snprintf(buf, sizeof buf, "mouse(%d,b%d,%d,%d) ", static_cast<int>(e.mouse.kind), e.mouse.button,
               e.mouse.col, e.mouse.row);
    }
    // Each event ends in a space, so descriptions can be joined with +, and an empty list gives
    // "", the expected text for dropped input.
    s += buf;
  }
  return s;
}

std::string Keys(std::initializer_list<KeyStroke> keys) {
  std::vector<DecodedInput> v;
  for (KeyStroke k : keys) {
    // The kind is left at its default, which has to be Key for Describe to print the stroke.
    DecodedInput e;
    e.key = k;
    v.push_back(e);
  }
  return Describe(v);
}

// The bytes are a std::string and not a char pointer so that a case can hold a NUL byte.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::string expected;  // as Describe() gives it
};

TEST(InputDecoder, DecodesEveryKeyTheSystemUses) {
  using namespace keys;
  // The second CSI parameter carries the modifiers: 2 is Shift, 5 is Ctrl. Shift is dropped here
  // (5;2~ is plain PgUp), while Ctrl gives PgUp, PgDn and Left codes of their own. Keys without a
  // character have ch 0 and are told apart by scan code, as Alt+x is 00,2D. Esc directly before a
  // letter means Alt, but before Enter, Tab or another Esc it stays a key of its own.
  const KeyCase cases[] = {
      {"Esc alone", "\x1b", Keys({kEsc})},
      {"Enter", "\r", Keys({kEnter})},
      {"Enter as LF", "\n", Keys({kEnter})},
      {"Backspace DEL", "\x7f", Keys({kBackspace})},
      {"Backspace BS", "\x08", Keys({kBackspace})},
      {"Tab", "\t", Keys({kTab})},
      {"Shift+Tab", "\x1b[Z", Keys({kShiftTab})},
      {"F1 SS3", "\x1bOP", Keys({kF1})},
      {"F2 SS3", "\x1bOQ", Keys({kF2})},
      {"F3 SS3", "\x1bOR", Keys({kF3})},
      {"F4 SS3", "\x1bOS", Keys({kF4})},
      {"F1 rxvt", "\x1b[11~", Keys({kF1})},
      {"F4 rxvt", "\x1b[14~", Keys({kF4})},
      {"F5", "\x1b[15~", Keys({kF5})},
      {"F6", "\x1b[17~", Keys({kF6})},
      {"F7", "\x1b[18~", Keys({kF7})},
      {"F8", "\x1b[19~", Keys({kF8})},
      {"F9", "\x1b[20~", Keys({kF9})},
      {"F10", "\x1b[21~", Keys({kF10})},
      {"F1 linux", "\x1b[[A", Keys({kF1})},
      {"F2 linux", "\x1b[[B", Keys({kF2})},
      {"F5 linux", "\x1b[[E", Keys({kF5})},
      {"F4 with Shift (xterm)", "\x1b[1;2S", Keys({kF4})},
      {"Up CSI", "\x1b[A", Keys({kUp})},
      {"Down CSI", "\x1b[B", Keys({kDown})},
      {"Right CSI", "\x1b[C", Keys({kRight})},
      {"Left CSI", "\x1b[D", Keys({kLeft})},
      {"Up SS3", "\x1bOA", Keys({kUp})},
      {"Down SS3", "\x1bOB", Keys({kDown})},
      {"Shift+Up rxvt", "\x1b[a", Keys({kUp})},
      {"PgUp", "\x1b[5~", Keys({kPgUp})},
      {"PgDn", "\x1b[6~", Keys({kPgDn})},
      {"Ctrl+PgUp", "\x1b[5;5~", Keys({kCtrlPgUp})},
      {"Ctrl+PgDn", "\x1b[6;5~", Keys({kCtrlPgDn})},
      {"Ctrl+PgUp rxvt", "\x1b[5^", Keys({kCtrlPgUp})},
      {"Ctrl+PgDn rxvt", "\x1b[6^", Keys({kCtrlPgDn})},
      {"Shift+PgUp", "\x1b[5;2~", Keys({kPgUp})},
      {"Home CSI H", "\x1b[H", Keys({kHome})},
      {"Home 1~", "\x1b[1~", Keys({kHome})},
      {"Home 7~", "\x1b[7~", Keys({kHome})},
      {"Home SS3", "\x1bOH", Keys({kHome})},
      {"End CSI F", "\x1b[F", Keys({kEnd})},
      {"End 4~", "\x1b[4~", Keys({kEnd})},
      {"End 8~", "\x1b[8~", Keys({kEnd})},
      {"End SS3", "\x1bOF", Keys({kEnd})},
      {"Ctrl+Left", "\x1b[1;5D", Keys({KeyStroke{0, 0x73}})},
      {"Insert", "\x1b[2~", Keys({kInsert})},
      {"Delete", "\x1b[3~", Keys({kDelete})},
      {"Latin and digits", "aZ5", Keys({Typed('a'), Typed('Z'), Typed('5')})},
      {"blank and punctuation", " .,", Keys({Typed(' '), Typed('.'), Typed(',')})},
      {"Cyrillic", "Дя", Keys({Typed(0x84), Typed(0xEF)})},
      {"Cyrillic Ё ё", "Ёё", Keys({Typed(0xF0), Typed(0xF1)})},
      {"Ctrl+A", "\x01", Keys({KeyStroke{0x01, 0x1E}})},
      {"Ctrl+Y", "\x19", Keys({KeyStroke{0x19, 0x15}})},
      {"Ctrl+C is a key", "\x03", Keys({KeyStroke{0x03, 0x2E}})},
      {"Alt+x", "\x1bx", Keys({KeyStroke{0, 0x2D}})},
      {"Esc Esc", "\x1b\x1b", Keys({kEsc, kEsc})},
      {"Esc then a sequence", "\x1b\x1b[B", Keys({kEsc, kDown})},
      {"Esc then Enter in one read", "\x1b\r", Keys({kEsc, kEnter})},
      {"Esc then Tab in one read", "\x1b\t", Keys({kEsc, kTab})},
      {"keypad 8 application", "\x1bOx", Keys({Keypad('8')})},
      {"keypad 0 application", "\x1bOp", Keys({Keypad('0')})},
      {"keypad 9 application", "\x1bOy", Keys({Keypad('9')})},
      {"keypad point application", "\x1bOn", Keys({Keypad('.')})},
      {"keypad Enter application", "\x1bOM", Keys({kEnter})},
      {"keypad minus application", "\x1bOm", Keys({KeyStroke{'-', 0x4A}})},
      {"keypad digit plain", "8", Keys({Typed('8')})},
      {"several keys in one read", "\x1b[A\x1b[Bx\r", Keys({kUp, kDown, Typed('x'), kEnter})},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(DecodeInput(c.bytes)), c.expected) << c.name;
  }
}

TEST(InputDecoder, KeypadKeysCarryTheirDigitAndTheKeypadMark) {
  // In application mode the keypad sends ESC O and the character's code plus 0x40: 't' is 0x74,
  // '4' is 0x34. The scan code 4B is that of the keypad key, 05 that of the 4 in the top row.
  auto events = DecodeInput("\x1bOt");
  // An assertion and not an expectation, since events[0] below must not be read from an empty
  // vector.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].key.keypad);
  EXPECT_EQ(events[0].key.ch, '4');
  EXPECT_EQ(events[0].key.scan, 0x4B);
  auto plain = DecodeInput("4");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].key.keypad);
  EXPECT_EQ(plain[0].key.scan, 0x05);
}

TEST(InputDecoder, EveryCyrillicLetterBecomesItsCp866Code) {
  std::string utf8 = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё";
  std::string cp = Cp(utf8);
  auto events = DecodeInput(utf8);
  // One event per letter, not per byte: the 66 letters are 132 bytes in UTF-8 and 66 in CP866.
  ASSERT_EQ(events.size(), cp.size());
  for (size_t i = 0; i < cp.size(); ++i) {
    EXPECT_EQ(events[i].key.ch, static_cast<uint8_t>(cp[i])) << i;
    // Keeps the comparison above from passing if both conversions fell back to the same ASCII
    // substitute.
    EXPECT_GE(events[i].key.ch, 0x80) << i;
  }
}

TEST(InputDecoder, UnknownAndBrokenInputIsDroppedWhole) {
  // Dropping whole means that no tail of a sequence is typed: the old mouse report takes the three
  // bytes after its M with it, and the z of "99z" goes while the q after it stays. A cut UTF-8
  // character loses only its lead byte, and the q that cut it still counts. The picture characters
  // do have CP866 codes, but low ones: ☺ is 01, which as a key would be Ctrl+A.
  const KeyCase cases[] = {
      {"unknown CSI final", "\x1b[99z", ""},
      {"unknown tilde code", "\x1b[99~", ""},
      {"private reply", "\x1b[?1;2c", ""},
      {"old mouse report", "\x1b[M !!", ""},
      {"unknown SS3", "\x1bOz", ""},
      {"unknown then a key", "\x1b[99zq", Keys({keys::Typed('q')})},
      {"invalid UTF-8 lead", "\xff\xfe", ""},
      {"UTF-8 cut by a key", "\xd0q", Keys({keys::Typed('q')})},
      {"character outside CP866", "€", ""},
      {"PC picture characters are not keys", "☺↑", ""},
      {"NUL", std::string(1, '\0'), ""},
      {"Alt+Backspace", "\x1b\x7f", ""},
      {"a sequence cut short at the end", "\x1b[5", ""},
      {"an SS3 cut short at the end", "\x1bO", ""},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(DecodeInput(c.bytes)), c.expected) << c.name;
  }
}

// Terminals report the focus when asked (mode 1004): a lost focus ends a
// held button whose release went to another window.
TEST(InputDecoder, FocusReports) {
  // ESC [ O is the lost focus, not the ESC O that opens an SS3 sequence, so the q after it is
  // typed and not taken as a final byte.
  EXPECT_EQ(Describe(DecodeInput("\x1b[I\x1b[Oq")), "focus(in) focus(out) " + Keys({keys::Typed('q')}));
  // With parameters it is no focus report (and no key).
  EXPECT_EQ(Describe(DecodeInput("\x1b[1O\x1b[?O")), "");
}

// A step of the wheel is the Up or the Down key, whatever the modifiers and
// wherever the pointer; it is never a press, and sideways steps are nothing.
TEST(InputDecoder, TheWheelIsUpAndDown) {
  // The button code is 64 for a step up and 65 for a step down, with 4 added for Shift and 16 for
  // Ctrl: 68 is Shift with up, 81 is Ctrl with down. Codes 66 and 67 are the sideways steps.
  const KeyCase cases[] = {
      {"away from the user", "\x1b[<64;10;5M", Keys({keys::kUp})},
      {"towards the user", "\x1b[<65;10;5M", Keys({keys::kDown})},
      {"three steps down", "\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M", Keys({keys::kDown, keys::kDown, keys::kDown})},
      {"with Ctrl", "\x1b[<81;10;5M", Keys({keys::kDown})},
      {"with Shift", "\x1b[<68;10;5M", Keys({keys::kUp})},
      {"off the screen", "\x1b[<64;200;90M", Keys({keys::kUp})},
      {"sideways", "\x1b[<66;10;5M\x1b[<67;10;5M", ""},
      {"a release form (never sent)", "\x1b[<64;10;5m", ""},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Describe(DecodeInput(c.bytes)), c.expected) << c.name;
}

// No sequence is held without limit: one that runs past kMaxSequence bytes
// without its final byte is dropped whole, its final byte included, however
// the bytes are split into reads; what comes after it decodes as usual.
TEST(InputDecoder, AnOverlongSequenceIsDroppedWhole) {
  // The cases count on forty digits and their introducer running past kMaxSequence; if that limit
  // is raised, the runs here have to grow with it.
  const std::string digits(40, '1');
  // An ordinary final byte ends the dropping and is lost with the sequence, as the P before x is.
  // An Esc, a control code or a Cyrillic letter ends it too but is decoded in its own right. The
  // last case is exactly kMaxSequence bytes long: two for ESC [, kMaxSequence - 4 zeros and two
  // for "1~"; leading zeros leave the parameter at 1, so it is Home.
  const KeyCase cases[] = {
      {"SS3 with a run of digits", "\x1bO" + digits + "Px", Keys({keys::Typed('x')})},
      {"CSI with a run of parameters", "\x1b[" + digits + ";5~q", Keys({keys::Typed('q')})},
      {"SGR mouse with too many fields", "\x1b[<" + std::string(60, ';') + "Mz", Keys({keys::Typed('z')})},
      {"CSI with a run of intermediates", "\x1b[1" + std::string(40, ' ') + "~q", Keys({keys::Typed('q')})},
      {"a new Esc ends it", "\x1b[" + digits + "\x1b[B", Keys({keys::kDown})},
      {"a control code ends it", "\x1b[" + digits + "\r", Keys({keys::kEnter})},
      {"a character ends it", "\x1bO" + digits + "Ж", Keys({keys::Typed(0x86)})},
      {"at the limit it is still a sequence", "\x1b[" + std::string(kMaxSequence - 4, '0') + "1~",
       Keys({keys::kHome})},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(DecodeInput(c.bytes)), c.expected) << c.name;
    // The same split into reads of every size.
    for (size_t chunk : {1, 2, 3, 7, 16}) {
      // A new decoder for each read size, so that nothing left over from one split can affect the
      // next.
      InputDecoder d;
      std::vector<DecodedInput> out;
      // substr stops at the end of the string, so the last read may be shorter than chunk.
      for (size_t at = 0; at < c.bytes.size(); at += chunk) d.Feed(std::string_view(c.bytes).substr(at, chunk), out);
      EXPECT_EQ(Describe(out), c.expected) << c.name << ", reads of " << chunk;
    }
  }

  // A flood of digits after ESC O: what is kept stays small at every read,
  // and the flood is dropped whole.
  InputDecoder d;
  std::vector<DecodedInput> out;
  d.Feed("\x1bO", out);
  const std::string block(4096, '7');
  // 1024 reads of 4096 digits make 4 MiB in one unfinished sequence.
  for (int i = 0; i < 1024; ++i) {
    d.Feed(block, out);
    ASSERT_LE(d.PendingBytes(), kMaxSequence) << "read " << i;
  }
  // The S is the final byte that ends the flood. ESC O S alone would be F4, but here S is dropped
  // with the digits and only the a is typed.
  d.Feed("Sa", out);
  EXPECT_EQ(Describe(out), Keys({keys::Typed('a')}));
  EXPECT_FALSE(d.Pending());

  // The Esc timeout ends the dropping: what is typed later counts.
  out.clear();
  d.Feed("\x1b[" + digits, out);
  // Pending stays true while bytes are being dropped, which tells the caller that a timeout is
  // still due.
  EXPECT_TRUE(d.Pending());
  d.Timeout(out);
  EXPECT_FALSE(d.Pending());
  d.Feed("5x", out);
  EXPECT_EQ(Describe(out), Keys({keys::Typed('5'), keys::Typed('x')}));
}

TEST(InputDecoder, SequencesSplitAcrossReadsDecodeAsWhole) {
  // The euro sign is here although it decodes to nothing: its first bytes must still be held as
  // pending and not be taken for broken input.
  const std::string sequences[] = {"\x1b[B",     "\x1b[5;5~", "\x1bOP",        "\x1b[[C", "Ж",
                                   "\x1b[21~",   "\x1bOx",    "\x1b[<0;12;7M", "€",      "\x1b[1;5D"};
  for (const std::string& seq : sequences) {
    // The unsplit result is the measure here; whether it is the right key is checked by the tables
    // of the other tests.
    std::string whole = Describe(DecodeInput(seq));
    // The cut runs from 1 to size - 1, so neither part is empty.
    for (size_t cut = 1; cut < seq.size(); ++cut) {
      InputDecoder d;
      std::vector<DecodedInput> out;
      d.Feed(seq.substr(0, cut), out);
      // The first part must give no event at all: "\x1b" of a longer sequence is not yet Esc, and
      // "\x1bO" is not yet Alt with a letter.
      EXPECT_TRUE(out.empty()) << "cut " << cut << " of " << whole;
      EXPECT_TRUE(d.Pending());
      d.Feed(seq.substr(cut), out);
      EXPECT_FALSE(d.Pending());
      EXPECT_EQ(Describe(out), whole) << "cut " << cut;
    }
  }
}

TEST(InputDecoder, EscWaitsForTheTimeoutAndOnlyALoneEscBecomesTheKey) {
  InputDecoder d;
  std::vector<DecodedInput> out;
  d.Feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Pending());
  // No real time passes in these tests: the caller measures the wait and calls Timeout when it is
  // over.
  d.Timeout(out);
  EXPECT_EQ(Describe(out), Keys({keys::kEsc}));
  EXPECT_FALSE(d.Pending());

  // After the timeout the next bytes start afresh: "[B" is typed, not Down.
  out.clear();
  d.Feed("[B", out);
  EXPECT_EQ(Describe(out), Keys({keys::Typed('['), keys::Typed('B')}));

  // An unfinished sequence at the timeout is dropped, not typed.
  out.clear();
  d.Feed("\x1b[1;", out);
  d.Timeout(out);
  EXPECT_TRUE(out.empty());
  d.Feed("5~", out);
  EXPECT_EQ(Describe(out), Keys({keys::Typed('5'), keys::Typed('~')}));

  // A timeout with nothing pending changes nothing.
  out.clear();
  d.Timeout(out);
  EXPECT_TRUE(out.empty());
}

TEST(InputDecoder, SgrMouseReports) {
  struct MouseCase {
    const char* bytes;
    MouseReport::Kind kind;
    // A bit mask, not the terminal's number: left is 1, right 2, middle 4, and 0 means no button.
    // The terminal numbers them 0 left, 1 middle, 2 right.
    uint16_t button;
    // Counted from 0, while the terminal counts from 1: 80;25 becomes 79,24.
    int col, row;
  };
  // A final M is a press and m a release. Adding 32 to the button code marks motion, so 32 is a
  // drag with the left button and 35 (32 + 3) a move with none held. The 16 for Ctrl is left out
  // of the result. Positions are not limited to 80 by 25: 150;40 comes out as 149,39.
  const MouseCase cases[] = {
      {"\x1b[<0;1;1M", MouseReport::Press, 1, 0, 0},
      {"\x1b[<0;80;25m", MouseReport::Release, 1, 79, 24},
      {"\x1b[<2;10;5M", MouseReport::Press, 2, 9, 4},
      {"\x1b[<1;10;5M", MouseReport::Press, 4, 9, 4},
      {"\x1b[<32;11;6M", MouseReport::Motion, 1, 10, 5},
      {"\x1b[<35;11;6M", MouseReport::Motion, 0, 10, 5},
      {"\x1b[<16;3;4M", MouseReport::Press, 1, 2, 3},  // with Ctrl
      {"\x1b[<0;150;40M", MouseReport::Press, 1, 149, 39},
  };
  for (const MouseCase& c : cases) {
    auto events = DecodeInput(c.bytes);
    // The + 1 skips the Esc, so a failure message does not send a live sequence to the terminal.
    ASSERT_EQ(events.size(), 1u) << c.bytes + 1;
    ASSERT_EQ(events[0].kind, DecodedInput::Mouse);
    EXPECT_EQ(events[0].mouse.kind, c.kind) << c.bytes + 1;
    EXPECT_EQ(events[0].mouse.button, c.button) << c.bytes + 1;
    EXPECT_EQ(events[0].mouse.col, c.col) << c.bytes + 1;
    EXPECT_EQ(events[0].mouse.row, c.row) << c.bytes + 1;
  }
  // Reports and keys mixed in one read keep their order.
  auto mixed = DecodeInput("a\x1b[<0;5;5M\x1b[<0;5;5mb");
  ASSERT_EQ(mixed.size(), 4u);
  EXPECT_EQ(mixed[0].kind, DecodedInput::Key);
  EXPECT_EQ(mixed[1].mouse.kind, MouseReport::Press);
  EXPECT_EQ(mixed[2].mouse.kind, MouseReport::Release);
  EXPECT_EQ(mixed[3].key.ch, 'b');
}

// A bracketed paste types its text and nothing else: no byte of it acts as
// a key, whether the terminal sends it in one read or byte by byte.
TEST(InputDecoder, APasteIsTypedTextOnly) {
  using namespace keys;
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  // Inside a paste an Esc is dropped and the rest of its sequence is typed, unless the whole end
  // marker follows. After "Esc Esc" the match has to start again at the second Esc, or the end
  // would be missed. "\x1b[201x" matches up to its last byte, so the held "[201" must then be
  // typed before the x. The literal "a\x1b" "b" is in two pieces because a hex escape would
  // otherwise take the b as another digit.
  const KeyCase cases[] = {
      {"text", start + "ab 1" + end, Keys({Typed('a'), Typed('b'), Typed(' '), Typed('1')})},
      {"an Esc in the text", start + "a\x1b" "b" + end, Keys({Typed('a'), Typed('b')})},
      {"Esc Esc, the end's own start", start + "\x1b\x1b[201~", ""},
      {"a key's sequence in the text", start + "\x1b[A\x1bOP" + end,
       Keys({Typed('['), Typed('A'), Typed('O'), Typed('P')})},
      {"line ends, tabs and other controls", start + "1\r\n2\t3\x7f\x08\x03\x00" + end,
       Keys({Typed('1'), Typed('2'), Typed('3')})},
      {"Cyrillic", start + "Жё" + end, Keys({Typed(Cp("Ж")[0]), Typed(Cp("ё")[0])})},
      {"a mouse report in the text", start + "\x1b[<0;5;5M" + end,
       Keys({Typed('['), Typed('<'), Typed('0'), Typed(';'), Typed('5'), Typed(';'), Typed('5'), Typed('M')})},
      {"nearly the end", start + "\x1b[201x" + end,
       Keys({Typed('['), Typed('2'), Typed('0'), Typed('1'), Typed('x')})},
      {"a start inside", start + "\x1b[200~z" + end,
       Keys({Typed('['), Typed('2'), Typed('0'), Typed('0'), Typed('~'), Typed('z')})},
      {"keys after the end act again", start + "a" + end + "\x1b[B\r", Keys({Typed('a'), kDown, kEnter})},
      {"an end without a start is nothing", end + "\x1b[B", Keys({kDown})},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(DecodeInput(c.bytes, false)), c.expected) << c.name;
    InputDecoder d;
    std::vector<DecodedInput> out;
    // Byte by byte, every partial match of the end marker has to survive between reads. The view
    // points at the loop variable and is good only during the call, so the decoder must copy what
    // it holds.
    for (char b : c.bytes) d.Feed(std::string_view(&b, 1), out);
    EXPECT_EQ(Describe(out), c.expected) << c.name << ", byte by byte";
  }
}

TEST(InputDecoder, APasteWaitsLongerAndItsLostEndIsNeverAnEsc) {
  InputDecoder d;
  std::vector<DecodedInput> out;
  EXPECT_EQ(d.TimeoutMs(), kEscTimeoutMs);
  d.Feed("\x1b[200~ab", out);
  EXPECT_TRUE(d.Pasting());
  EXPECT_TRUE(d.Pending());  // the end may be lost: the caller times it out
  // The wait depends on the decoder's state, so a caller has to ask for TimeoutMs again after each
  // Feed or Timeout and not keep an earlier value.
  EXPECT_EQ(d.TimeoutMs(), kPasteTimeoutMs);
  EXPECT_GT(kPasteTimeoutMs, kEscTimeoutMs);

  // The text ends on an Esc that could start the end: at the timeout it is
  // dropped, not the Esc key, and the paste is over.
  d.Feed("\x1b", out);
  d.Timeout(out);
  // The a and b typed before the timeout stay; only the held Esc is lost.
  EXPECT_EQ(Describe(out), Keys({keys::Typed('a'), keys::Typed('b')}));
  EXPECT_FALSE(d.Pending());
  EXPECT_FALSE(d.Pasting());
  EXPECT_EQ(d.TimeoutMs(), kEscTimeoutMs);

  // After it a lone Esc is the key again.
  out.clear();
  d.Feed("\x1b", out);
  d.Timeout(out);
  EXPECT_EQ(Describe(out), Keys({keys::kEsc}));
}

}  // namespace
}  // namespace debitor
