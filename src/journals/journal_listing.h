// The journal listing: the shown records as a boxed table in REPORT.TXT,
// with the list's columns, headings and cut marks, then shown in the viewer.
#pragma once

#include "journals/journal_storage.h"

namespace debitor {

constexpr const char* kListingFile = "REPORT.TXT";

// Writes the table of the journal's shown records, in index order, into
// REPORT.TXT; false, after "Ошибка чтения/записи", when the file cannot be
// created (also when REPORT.TXT is another name of a book: nothing is cut), a
// line cannot be written whole or a shown record cannot be read (the file is
// emptied and closed then).
bool WriteJournalListing(JournalStorage& journal);

// WriteJournalListing, then the file in the viewer under the journal's title.
void PrintJournalListing(JournalStorage& journal);

}  // namespace debitor
