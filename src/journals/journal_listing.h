// The journal listing: the shown records as a boxed table in REPORT.TXT,
// with the list's columns, headings and cut marks, then shown in the viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "console/clock.h"
#include "output/viewer.h"
#include "journals/journal_storage.h"

namespace debitor {

constexpr const char* kListingFile = "REPORT.TXT";

// Writes the table of the journal's shown records, in index order, into
// REPORT.TXT; false, after "Ошибка чтения/записи", when the file cannot be
// created (also when REPORT.TXT is another name of a book: nothing is cut), a
// line cannot be written whole or a shown record cannot be read (the file is
// emptied and closed then).
bool WriteJournalListing(JournalStorage& journal);

// Hands each record of the listing (RecordSize bytes, valid during the call)
// to take, in order; false when one could not be read or take gave false.
using ListingRecords = std::function<bool(const std::function<bool(const uint8_t* record)>& take)>;
// Takes one line of the listing: LineWidth characters and CR LF; false when
// it could not be written, which ends the listing.
using ListingPut = std::function<bool(std::string_view line)>;

// The listing's lines, dated `today`, over the records that `records` hands
// on, through put.  False once put or records gave false.
bool MakeJournalListing(const JournalDescriptor& journal, const CalendarDate& today, const ListingRecords& records,
                        const ListingPut& put);

// WriteJournalListing, then the file in the viewer under the journal's title.
void PrintJournalListing(JournalStorage& journal);

// A journal's records as table rows: date, document, customer, item (the
// goods of a sale, the payment form of a payment) and amount.
std::span<const Column> JournalColumns(bool payments);

}  // namespace debitor
