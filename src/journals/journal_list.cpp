/*
 * Builds a journal's text rows and the geometry of its list window from the descriptor. Data rows
 * and blank rows pass through one line builder, which keeps their separators in the same columns.
 * JournalListLayout is the one source of the window's measures, for the view as for the drawing,
 * and a small adapter lets the general list window draw from a plain reader function.
 */
#include "journals/journal_list.h"

#include <array>

#include "common/strings.h"
#include "console/screen.h"

namespace debitor {

void BuildListLine(const JournalDescriptor& journal, const uint8_t* record, PString& line) {
  // Positions count from 1 and at is the next free one, hence the length at - 1: columns of 8 and
  // 10 end with at = 22, a row of 21 characters.
  int at = 1;
  line[static_cast<size_t>(at++)] = kListSeparator;
  uint32_t offset = 0;
  for (int k = 0; k < journal.FieldCount && k < kJournalMaxFields; ++k) {
    const int size = journal.Fields[static_cast<size_t>(k)].Size;
    const int width = journal.Fields[static_cast<size_t>(k)].ColumnWidth;
    const uint8_t* field = record + offset;
    for (int i = 0; i < width; ++i) line[static_cast<size_t>(at + i)] = i < size ? field[i] : ' ';
    bool cut = false;
    // Only text beyond the column counts as cut, not padding: in a column of 2, "AB  " shows AB,
    // while "ABC " shows A and the mark. The width test below keeps a column of no width from
    // overwriting the separator before it.
    for (int i = width; i < size; ++i) cut = cut || field[i] != ' ';
    if (cut && width > 0) line[static_cast<size_t>(at + width - 1)] = kCutMark;
    at += width;
    line[static_cast<size_t>(at++)] = kListSeparator;
    // Fields lie back to back in the record, so the offset moves by the full size, whatever the
    // column shows.
    offset += static_cast<uint32_t>(size);
  }
  SetLength(line, static_cast<uint8_t>(at - 1));
}

void BlankListLine(PString& line) {
  for (int i = 1; i <= line.Length(); ++i)
    if (line[static_cast<size_t>(i)] != kListSeparator) line[static_cast<size_t>(i)] = ' ';
}

ListLayout JournalListLayout(const JournalDescriptor& journal, const char* const* buttonCaptions) {
  ListLayout l;
  l.WinAttr = journal.WinAttr;
  l.CountCol = journal.CountCol, l.CountRow = journal.CountRow;
  l.ListCol = journal.ListCol, l.ListRow = journal.ListRow, l.ListRows = journal.ListRows;
  // One column stays free between row and scroll bar: with ListCol 2 and a width of 21 the row
  // ends in column 22 and the bar stands in 24.
  l.FillRight = journal.ListCol + journal.LineWidth() + 1;
  l.ScrollCol = journal.ListCol + journal.LineWidth() + 1;
  l.ListAttr = journal.ListAttr, l.ListSelAttr = journal.ListSelAttr;
  l.ButtonPos = journal.ButtonPos.data();
  l.ButtonCaptions = buttonCaptions;
  l.ButtonCount = kJournalButtons;
  l.ButtonAttr = journal.ButtonAttr, l.ButtonSelAttr = journal.ButtonSelAttr;
  return l;
}

ListWindowView JournalListView(const JournalDescriptor& journal) {
  const ListLayout l = JournalListLayout(journal, nullptr);
  ListWindowView v;
  v.ListCol = l.ListCol;
  v.ListRow = l.ListRow;
  v.ScrollCol = l.ScrollCol;
  v.ScrollTop = l.ListRow;
  v.ScrollBottom = l.ListRow + l.ListRows - 1;
  v.ThumbRow = l.ListRow + 1;
  v.ButtonPos = l.ButtonPos;
  v.ButtonCount = l.ButtonCount;
  return v;
}

void JournalRowText(const JournalDescriptor& journal, const ShownRecordReader& read, int32_t n, std::string& row) {
  std::array<uint8_t, kJournalMaxRecordSize> record{};
  record.fill(' ');
  // The reader's result is dropped, so a failed read does not stop the drawing; the row is built
  // from what the buffer then holds.
  read(n, record.data());
  PString line;
  BuildListLine(journal, record.data(), line);
  row.assign(line.View());
}

void JournalBlankRow(const JournalDescriptor& journal, std::string& row) {
  std::array<uint8_t, kJournalMaxRecordSize> record{};
  record.fill(' ');
  PString line;
  BuildListLine(journal, record.data(), line);
  BlankListLine(line);
  row.assign(line.View());
}

namespace {

// The list alone, drawn over a reader.
class ListOnly final : public ListWindowUser {
 public:
  ListOnly(const JournalDescriptor& journal, int32_t count, const ShownRecordReader& read)
      : journal_(journal), count_(count), read_(read) {}
  int32_t Count() const override { return count_; }
  bool RowText(int32_t index, std::string& row) override {
    JournalRowText(journal_, read_, index, row);
    return true;
  }
  void BlankRow(std::string& row) override { JournalBlankRow(journal_, row); }
  void ReadCurrent(int32_t) override {}
  ListStep Pressed(uint8_t) override { return ListStep::Stay; }
  ListStep OtherKey(uint8_t, uint16_t) override { return ListStep::Stay; }

 private:
  const JournalDescriptor& journal_;
  int32_t count_;
  // Held by reference, so the reader must outlive this object, which DrawJournalList keeps for a
  // single draw.
  const ShownRecordReader& read_;
};

}  // namespace

ListWindowView DrawJournalList(const JournalDescriptor& journal, const ListPosition& position, int32_t shownCount,
                               const ShownRecordReader& read) {
  ListOnly list(journal, shownCount, read);
  bool allRead = true;
  return DrawListWindow(JournalListLayout(journal, nullptr), list, position, allRead);
}

}  // namespace debitor
