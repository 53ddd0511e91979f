/*
 * Checks the conversions between CP866 bytes, their glyphs and UTF-8. The system's iconv judges
 * one half of the table, a trip out and back judges the bytes from 1 up, and literals pin single
 * cases. It needs a writable /tmp and an iconv command.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/cp866.h"

namespace debitor {
namespace {

// The upper half of the code page agrees with the system's iconv table.
TEST(Cp866, UpperHalfMatchesIconv) {
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  char path[] = "/tmp/cp866-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  fwrite(all.data(), 1, all.size(), f);
  // Closing flushes the buffered bytes to the file; otherwise iconv could find it empty.
  fclose(f);
  std::string cmd = std::string("iconv -f CP866 -t UTF-8 ") + path;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string expected;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) expected.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  remove(path);
  EXPECT_EQ(Cp866ToUtf8(all), expected);
}

TEST(Cp866, RoundTripsEveryByteThroughGlyphs) {
  // Byte 0 is left out because its glyph is the space, which comes back as 0x20.
  for (int b = 1; b <= 0xFF; ++b) {
    char32_t glyph = Cp866Glyph(static_cast<uint8_t>(b));
    if (b >= 0x20 && b != 0x7F && b < 0x80) {
      EXPECT_EQ(glyph, static_cast<char32_t>(b));
    }
    std::string utf8;
    AppendUtf8(utf8, glyph);
    std::string back = Cp(utf8);
    ASSERT_EQ(back.size(), 1u) << b;
    // Control bytes come back as themselves only through their pictures.
    EXPECT_EQ(static_cast<uint8_t>(back[0]), b) << std::hex << b;
  }
}

TEST(Cp866, SourceTextsBecomeCp866) {
  EXPECT_EQ(Cp("Выход"), std::string("\x82\xEB\xE5\xAE\xA4"));
  EXPECT_EQ(Cp("↑↓←→▒░█"), std::string("\x18\x19\x1B\x1A\xB1\xB0\xDB"));
  EXPECT_EQ(Cp("a\r\n"), std::string("a\r\n"));
  // A character that CP866 lacks becomes one question mark.
  EXPECT_EQ(Cp("€"), "?");
  EXPECT_EQ(Cp866Glyph(0x00), U' ');
  EXPECT_EQ(Cp866Glyph(0x7F), U'\u2302');
}

}  // namespace
}  // namespace debitor
