/*
 * Turns word lists into files of 15-byte blank-padded CP866 entries and back, and reads the screen
 * back as list and box state for the window tests. Text is compared in UTF-8, so a word is
 * converted on the way in and on the way out. The screen readers change nothing and see just the
 * moment of the call, so they belong inside a scripted action.
 */
#include "window_fixture.h"

#include <cstdio>

#include "common/cp866.h"

namespace debitor::test {

namespace {

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string EntryBytes(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    std::string e = Cp(w);
    // Padding follows the conversion because the width counts CP866 bytes: "Волков" is 12 bytes in
    // UTF-8 but 6 here, so it gets 9 blanks. A longer word is cut to 15.
    e.resize(15, ' ');
    out += e;
  }
  return out;
}

std::vector<std::string> Words(const std::string& fileName) {
  std::string bytes = ReadFileBytes(fileName);
  std::vector<std::string> out;
  // An incomplete entry at the end is dropped: 40 bytes give two words.
  for (size_t at = 0; at + 15 <= bytes.size(); at += 15) out.push_back(Trim(U(bytes.substr(at, 15))));
  return out;
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    char w[16];
    // Two digits keep text order equal to number order up to a count of 100; W100 would sort
    // before W11.
    std::snprintf(w, sizeof w, "W%02d", i);
    out.push_back(w);
  }
  return out;
}

ListView LookAtList() {
  const DictionaryDescriptor& d = CustomersDictionary();
  ListView v;
  v.firstRow = Trim(ScreenText(d.ListRow, d.ListCol + 1, 15));
  // ScreenText takes the row first, AttrAt and CharAt the column. shownRows ends one past the last
  // non-blank row, so a blank row between words still counts.
  for (int i = 0; i < d.ListRows; ++i) {
    int row = d.ListRow + i;
    std::string word = Trim(ScreenText(row, d.ListCol + 1, 15));
    if (!word.empty()) v.shownRows = i + 1;
    if (AttrAt(d.ListCol + 1, row) == d.ListSelAttr) {
      v.cursorRow = i;
      v.current = word;
    }
  }
  // The first and last list rows are left out of the thumb search.
  const int scrollCol = d.ListCol + 17;
  for (int row = d.ListRow + 1; row < d.ListRow + d.ListRows - 1; ++row)
    if (CharAt(scrollCol, row) == 0xDB) v.thumbRow = row;
  for (int k = 0; k < 6; ++k)
    if (AttrAt(d.ButtonPos[static_cast<size_t>(k)].col, d.ButtonPos[static_cast<size_t>(k)].row) == d.ButtonSelAttr)
      v.button = k + 1;
  return v;
}

std::string BoxText() {
  // Both windows frame columns 20 to 59 and rows 9 to 15; the message box (a
  // red frame) writes its text from column 25, the question from column 30.
  if (CharAt(20, 9) != 0xDA || CharAt(59, 15) != 0xD9) return "";
  bool message = AttrAt(20, 9) == 0x4F;
  std::string text = message ? ScreenText(10, 25, 34) : ScreenText(10, 30, 29);
  // The rest of the row is the window's fill.
  const std::string fill = "█";
  // Blanks and fill blocks can alternate, so both are stripped in turn until neither ends the
  // text.
  for (;;) {
    if (!text.empty() && text.back() == ' ') text.pop_back();
    else if (text.size() >= fill.size() && text.compare(text.size() - fill.size(), fill.size(), fill) == 0)
      text.resize(text.size() - fill.size());
    else break;
  }
  return text;
}

}  // namespace debitor::test
