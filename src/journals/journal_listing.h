// The journal listing: the shown records as a boxed table in REPORT.TXT,
// with the list's columns, headings and cut marks, then shown in the viewer.
#pragma once

#include <cstdint>

#include "journals/journal_list.h"
#include "journals/journal_record.h"

namespace debitor {

constexpr const char* kListingFile = "REPORT.TXT";

// Writes the table of the shown records (read in index order through read)
// into REPORT.TXT; false, after "Ошибка чтения/записи", when the file cannot
// be created or a line cannot be written whole (the file is closed then).
bool WriteJournalListing(const JournalDescriptor& journal, int32_t shownCount, const ShownRecordReader& read);

// WriteJournalListing, then the file in the viewer under the journal's title.
void PrintJournalListing(const JournalDescriptor& journal, int32_t shownCount, const ShownRecordReader& read);

}  // namespace debitor
