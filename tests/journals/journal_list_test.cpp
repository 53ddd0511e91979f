// The list rows of the journal browser: ListLine with its cut mark and the
// drawing of the list, its count line and scroll bar.
#include "journals/journal_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/cp866.h"
#include "console/screen.h"
#include "journal_screen_fixture.h"

namespace debitor::test {
namespace {

// The record goes in as a bare pointer with no length, so the string must hold all 70 bytes, as
// JRecord's result does.
std::string Line(const std::string& record) {
  PString line;
  BuildListLine(SalesJournal(), reinterpret_cast<const uint8_t*>(record.data()), line);
  return std::string(line.View());
}

TEST(JournalListLine, ColumnsSeparatorsAndTheCutMark) {
  const std::string bar = "\xB3";
  struct Case {
    const char* name;
    const char* doc;
    std::string shown;  // the document column, 14 characters
  };
  // The document field has 15 characters in the record but 14 in the column. Only a non-blank 15th
  // costs anything: "123456789012345" keeps 13 characters and ends in 0x1A, while "12345678901234
  // " is shown whole.
  const Case cases[] = {
      {"short number", "A-12", Cp("A-12") + std::string(10, ' ')},
      {"14 characters fill the column", "12345678901234", "12345678901234"},
      {"15 characters are cut", "123456789012345", std::string("1234567890123") + '\x1A'},
      {"a blank then a 15th character", "1234567890123 5", std::string("1234567890123") + '\x1A'},
      {"the 15th a blank", "12345678901234 ", "12345678901234"},
  };
  for (const Case& c : cases) {
    std::string record = JRecord("05.03.98", c.doc, "Иванов", "Гвозди", "1250.00");
    // Six bars and fields of 8, 14, 15, 15 and 17 characters: 6 + 69 = 75.
    std::string want = bar + Cp("05.03.98") + bar + c.shown + bar + JField("Иванов", 15) + bar +
                       JField("Гвозди", 15) + bar + JField("1250.00", 17) + bar;
    std::string got = Line(record);
    EXPECT_EQ(got.size(), 75u) << c.name;
    EXPECT_EQ(got, want) << c.name << "\n" << U(got);
  }
  // The separators stand at positions 1, 10, 25, 41, 57 and 75.
  std::string line = Line(std::string(70, ' '));
  for (size_t i = 0; i < line.size(); ++i) {
    const bool separator = i == 0 || i == 9 || i == 24 || i == 40 || i == 56 || i == 74;
    EXPECT_EQ(line[i] == '\xB3', separator) << i;
  }
}

// Feeds the drawing from records in memory and counts how often it asks for one.
class JournalListDrawing : public MachineTest {
 protected:
  void MakeRecords(int count) {
    records.clear();
    for (int i = 0; i < count; ++i) {
      std::string doc = "N" + std::to_string(i);
      records.push_back(JRecord("01.03.98", doc, "Иванов", "Гвозди", "1.00"));
    }
  }
  // The lambda holds `this`, so it must not outlive the fixture. A number out of range is counted
  // in `reads` before it is refused, so a needless request would show up in the count.
  ShownRecordReader Reader() {
    return [this](int32_t n, uint8_t* record) {
      ++reads;
      if (n < 0 || n >= static_cast<int32_t>(records.size())) return false;
      std::memcpy(record, records[static_cast<size_t>(n)].data(), 70);
      return true;
    };
  }
  std::vector<std::string> records;
  int reads = 0;
};

TEST_F(JournalListDrawing, PageRowsCountLineAndScrollBar) {
  MakeRecords(20);
  // The top record is 7 and the cursor stands 4 rows below it. Records 7 to 19 fill the 13 rows
  // exactly.
  ListPosition p{7, 4};  // record 11 current
  ListWindowView v = DrawJournalList(SalesJournal(), p, 20, Reader());
  EXPECT_EQ(reads, 13);
  EXPECT_EQ(v.ShownRows, 13);
  EXPECT_EQ(ScreenText(18, 52, 25), "Всего показано:       20 ");
  // AttrAt and CellAt take the column first, ScreenText and RowText the row first.
  EXPECT_EQ(AttrAt(52, 18), 0x8E);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(RowText(5 + i, 2, 75), Line(records[static_cast<size_t>(7 + i)])) << i;
    EXPECT_EQ(AttrAt(40, 5 + i), i == 4 ? 0x2F : 0x1F) << i;
  }
  // The fill around the rows, the scroll bar with its thumb: 6 + round(11 x 10 / 19) = 12.
  EXPECT_EQ(CellAt(1, 5), 0x01DB);
  EXPECT_EQ(CellAt(77, 17), 0x01DB);
  EXPECT_EQ(v.ThumbRow, 12);
  // A cell holds the attribute in its high byte and the character in the low one: 0x1FDB is
  // character 0xDB in 0x1F.
  EXPECT_EQ(CellAt(78, 12), 0x1FDB);
  EXPECT_EQ(CellAt(78, 5), 0x1F18);
  EXPECT_EQ(CellAt(78, 17), 0x1F19);
  EXPECT_EQ(CellAt(78, 11), 0x1FB0);
}

TEST_F(JournalListDrawing, RowsPastTheLastRecordShowOnlyTheSeparators) {
  MakeRecords(3);
  ListWindowView v = DrawJournalList(PaymentsJournal(), {0, 2}, 3, Reader());
  // Three reads for 13 rows: the drawing does not ask for records past the count it was given.
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(v.ShownRows, 3);
  PString empty;
  std::string blank(70, ' ');
  BuildListLine(PaymentsJournal(), reinterpret_cast<const uint8_t*>(blank.data()), empty);
  for (int row = 8; row <= 17; ++row) {
    EXPECT_EQ(RowText(row, 2, 75), empty.View()) << row;
    EXPECT_EQ(AttrAt(40, row), 0x1F) << row;
  }
  EXPECT_EQ(AttrAt(40, 7), 0x2F);
  // The thumb moves between rows 6 and 16, inside the arrows: 6 + 2 x 10 / 2 = 16.
  EXPECT_EQ(v.ThumbRow, 16);  // the last record current
}

}  // namespace
}  // namespace debitor::test
