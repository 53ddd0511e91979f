/*
 * Pins the folding, ordering and line helpers on CP866 bytes. Names are compared as 15-byte fields
 * filled up with blanks, which Pad builds. The line tests work on PStrings, whose positions count
 * from 1 and whose length stays put when text is placed past it.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/cp866.h"
#include "common/strings.h"

namespace debitor {
namespace {

// Converts before padding, so n counts CP866 bytes, one per Cyrillic letter; longer text is cut.
std::string Pad(const char* utf8, size_t n = 15) {
  std::string s = Cp(utf8);
  s.resize(n, ' ');
  return s;
}

TEST(FoldChar, CyrillicFoldsLatinKeepsCase) {
  // In these cases bytes from 0xA0 to 0xDF drop by 0x20 and those from 0xE0 by 0x50, so 0xEF gives
  // 0x9F.
  struct Case {
    uint8_t in, out;
  } cases[] = {{'a', 'a'}, {'A', 'A'}, {0xEF, 0x9F}, {0xE0, 0x90}, {0xA0, 0x80}, {0xAF, 0x8F},
               {0x80, 0x80}, {0x9F, 0x9F}, {0xB3, 0x93}, {0xDF, 0xBF}, {0xF0, 0xA0}, {0xF1, 0xA1}};
  for (const auto& c : cases) EXPECT_EQ(FoldChar(c.in), c.out) << std::hex << int(c.in);
}

TEST(Collation, EqualityAndOrderOnFoldedBytes) {
  EXPECT_TRUE(EntriesEqual(Pad("ПЕТРОВ").data(), Pad("петров").data(), 15));
  EXPECT_FALSE(EntriesEqual(Pad("Petrov").data(), Pad("PETROV").data(), 15));
  EXPECT_FALSE(EntriesEqual(Pad("аб").data(), Pad("аб ", 15).substr(0, 14).append("x").data(), 15));
  // Ё is 0xF0 and folds to 0xA0, just after Я at 0x9F, so Яблоко comes before Ёж. Мир comes before
  // Мира because its padding blank, 0x20, is the smaller byte.
  struct Case {
    const char* a;
    const char* b;
    bool lessOrEqual;
  } cases[] = {{"Мир", "Мира", true}, {"Мира", "Мир", false}, {"Zeta", "Альфа", true},
               {"AB", "ab", true},     {"ab", "AB", false},   {"Яблоко", "Ёж", true},
               {"аб", "АБ", true},     {"АБ", "аб", true},    {"", "0", true}};
  for (const auto& c : cases)
    EXPECT_EQ(EntryLessOrEqual(Pad(c.a).data(), Pad(c.b).data(), 15), c.lessOrEqual) << c.a << " <= " << c.b;
}

TEST(MakeRuleLine, ConvertsSeparatorsToJunctionsAndCorners) {
  PString line(std::string("\xB3" "ab" "\xB3" "cd" "\xB3"));
  // The three codes are the inner junction, the left end and the right end, in that order.
  MakeRuleLine(line, 0xC5, 0xC3, 0xB4);
  EXPECT_EQ(line.View(), std::string("\xC3\xC4\xC4\xC5\xC4\xC4\xB4"));
  PString box(std::string("\xB3") + std::string(5, ' ') + "\xB3");
  MakeRuleLine(box, 0xC4, 0xDA, 0xBF);
  EXPECT_EQ(box.View(), std::string("\xDA\xC4\xC4\xC4\xC4\xC4\xBF"));
}

TEST(LineHelpers, PlaceTextPutAfterColonAppendCrLf) {
  PString line(std::string(20, ' '));
  PlaceText(line, "abc", 3);
  EXPECT_EQ(line.View(), "  abc               ");
  PlaceText(line, "zz", 0);
  EXPECT_EQ(line.View(), "  abc               ");
  PlaceText(line, "XY", 20);  // past the length: the characters go in, the length stays
  EXPECT_EQ(line.Length(), 20);
  EXPECT_EQ(line[21], 'Y');

  PString count(Cp("Всего показано:  12345678"));
  // The figure follows one blank and the rest is blanked, so no old digit stays and the length
  // remains 25.
  PutAfterColon(count, "42", 2);
  EXPECT_EQ(Cp866ToUtf8(count.View()), "Всего показано: 42       ");
  PString none(std::string("no colon here"));
  PutAfterColon(none, "42", 2);
  EXPECT_EQ(none.View(), "no colon here");
  PString lastColon(std::string("ab:"));
  PutAfterColon(lastColon, "42", 2);
  EXPECT_EQ(lastColon.View(), "ab:");
  // One byte after the colon is still too little room, so nothing is written.
  PString colonThenOne(std::string("ab: "));
  PutAfterColon(colonThenOne, "42", 2);
  EXPECT_EQ(colonThenOne.View(), "ab: ");

  PString out(std::string(78, '-'));
  AppendCrLf(out);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), 80), std::string(78, '-') + "\r\n");
  SetLength(out, 3);
  EXPECT_EQ(LengthOf(out), 3);
}

TEST(ByteHelpers, FindFillCompare) {
  std::string buf(120, 'x');
  buf[79] = '\n';
  buf[100] = '\n';
  // Positions count from 1 and 0 means not found: index 79 gives 80, and a limit of 79 stops one
  // byte short of it.
  EXPECT_EQ(FindByte('\n', 120, buf.data()), 80);
  EXPECT_EQ(FindByte('\n', 79, buf.data()), 0);
  EXPECT_TRUE(IsFilledWith(std::string(15, ' ').data(), 15, ' '));
  EXPECT_FALSE(IsFilledWith("  a", 3, ' '));
  EXPECT_TRUE(IsFilledWith("", 0, ' '));
  char dst[4] = {0};
  FillBytes(dst, 3, 'q');
  EXPECT_EQ(std::string(dst), "qqq");
  CopyBytes("abc", dst, 2);
  EXPECT_EQ(std::string(dst), "abq");
}

}  // namespace
}  // namespace debitor
