// The journal browser's list: the row text of a record (ListLine) and the
// drawing of the list with its count line and scroll bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/pstring.h"
#include "dialogs/list_window.h"
#include "journals/journal_record.h"

namespace debitor {

constexpr uint8_t kListSeparator = 0xB3;
constexpr uint8_t kCutMark = 0x1A;

// The row of a record: a separator, then each field's first ColumnWidth
// characters and a separator; LineWidth characters.  When a field has text
// beyond its column, the column's last character becomes the cut mark.
void BuildListLine(const JournalDescriptor& journal, const uint8_t* record, PString& line);
// Every character of the row but the separators becomes a blank.
void BlankListLine(PString& line);

// Reads shown record n into record (RecordSize bytes); false when it could not.
using ShownRecordReader = std::function<bool(int32_t n, uint8_t* record)>;

// The browser's list window: its list, count line, scroll bar and the seven
// buttons with these captions (CP866).
ListLayout JournalListLayout(const JournalDescriptor& journal, const char* const* buttonCaptions);

// The browser's geometry without drawing (the scroll bar column and rows).
ListWindowView JournalListView(const JournalDescriptor& journal);

// The row of shown record n, read by `read` (a record that cannot be read
// shows as blanks between the separators).
void JournalRowText(const JournalDescriptor& journal, const ShownRecordReader& read, int32_t n, std::string& row);
// A row below the last record: only the separators.
void JournalBlankRow(const JournalDescriptor& journal, std::string& row);

// Draws the count line, the rows from position.Top on (the current one in
// ListSelAttr; rows past the last record blank but for their separators) and
// the scroll bar.  Gives what a press is mapped against: the rows that hold a
// record, the scroll bar and its thumb.
ListWindowView DrawJournalList(const JournalDescriptor& journal, const ListPosition& position, int32_t shownCount,
                               const ShownRecordReader& read);

}  // namespace debitor
