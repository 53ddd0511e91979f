#include "journals/journal_list.h"

#include <array>

#include "common/strings.h"
#include "console/screen.h"

namespace debitor {

void BuildListLine(const JournalDescriptor& journal, const uint8_t* record, PString& line) {
  int at = 1;
  line[static_cast<size_t>(at++)] = kListSeparator;
  uint32_t offset = 0;
  for (int k = 0; k < journal.FieldCount && k < kJournalMaxFields; ++k) {
    const int size = journal.FieldSize[static_cast<size_t>(k)];
    const int width = journal.ColumnWidth[static_cast<size_t>(k)];
    const uint8_t* field = record + offset;
    for (int i = 0; i < width; ++i) line[static_cast<size_t>(at + i)] = i < size ? field[i] : ' ';
    bool cut = false;
    for (int i = width; i < size; ++i) cut = cut || field[i] != ' ';
    if (cut && width > 0) line[static_cast<size_t>(at + width - 1)] = kCutMark;
    at += width;
    line[static_cast<size_t>(at++)] = kListSeparator;
    offset += static_cast<uint32_t>(size);
  }
  SetLength(line, static_cast<uint8_t>(at - 1));
}

void BlankListLine(PString& line) {
  for (int i = 1; i <= line.Length(); ++i)
    if (line[static_cast<size_t>(i)] != kListSeparator) line[static_cast<size_t>(i)] = ' ';
}

ListWindowView JournalListView(const JournalDescriptor& journal) {
  ListWindowView v;
  v.ListCol = journal.ListCol;
  v.ListRow = journal.ListRow;
  v.ScrollCol = journal.ListCol + journal.LineWidth() + 1;
  v.ScrollTop = journal.ListRow;
  v.ScrollBottom = journal.ListRow + journal.ListRows - 1;
  v.ThumbRow = journal.ListRow + 1;
  v.ButtonPos = journal.ButtonPos.data();
  v.ButtonCount = kJournalButtons;
  return v;
}

ListWindowView DrawJournalList(const JournalDescriptor& journal, const ListPosition& position, int32_t shownCount,
                               const ShownRecordReader& read) {
  ListWindowView v = JournalListView(journal);
  const int width = journal.LineWidth();
  DrawCountLine(journal.WinAttr, journal.CountCol, journal.CountRow, shownCount);
  FillBox(static_cast<uint8_t>(journal.ListAttr >> 4), static_cast<uint16_t>(journal.ListCol - 1), journal.ListRow,
          static_cast<uint16_t>(journal.ListCol + width + 1), static_cast<uint16_t>(journal.ListRow + journal.ListRows));

  std::array<uint8_t, kJournalMaxRecordSize> record{};
  PString line;
  int rows = 0;
  for (int i = 0; i < journal.ListRows && position.Top + i < shownCount; ++i) {
    record.fill(' ');
    read(position.Top + i, record.data());
    BuildListLine(journal, record.data(), line);
    WriteText(i == position.Cursor ? journal.ListSelAttr : journal.ListAttr, journal.ListCol,
              static_cast<uint16_t>(journal.ListRow + i), line.View());
    rows = i + 1;
  }
  v.ShownRows = rows;
  record.fill(' ');
  BuildListLine(journal, record.data(), line);
  BlankListLine(line);
  for (int i = rows; i < journal.ListRows; ++i)
    WriteText(journal.ListAttr, journal.ListCol, static_cast<uint16_t>(journal.ListRow + i), line.View());

  v.ThumbRow = ThumbRow(journal.ListRow, journal.ListRows, position.Current(), shownCount);
  DrawScrollBar(journal.ListAttr, v.ScrollCol, journal.ListRow, journal.ListRows, v.ThumbRow);
  return v;
}

}  // namespace debitor
