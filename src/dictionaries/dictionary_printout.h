// The dictionary's printout: the whole list as a boxed one-column table in
// REPORT.TXT, shown in the report viewer, from which it can be printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/clock.h"

namespace debitor {

struct DictionaryFile;
struct DictionaryDescriptor;

// Hands the printout's entries (EntrySize bytes each, valid during the call)
// to take, in order; false when one could not be read or take gave false.
using PrintoutEntries = std::function<bool(const std::function<bool(const uint8_t* entry)>& take)>;
// Takes one line of the printout (EntrySize + 2 characters and CR LF);
// false when it could not be written, which ends the printout.
using PrintoutPut = std::function<bool(std::string_view line)>;

// The printout's lines, dated `today`, over the entries that `entries`
// hands on, through put.  False once put or entries gave false.
bool MakeDictionaryPrintout(const DictionaryDescriptor& dictionary, const CalendarDate& today,
                            const PrintoutEntries& entries, const PrintoutPut& put);

// The printout's file.
constexpr const char* kPrintoutFile = "REPORT.TXT";

// Writes the printout of the open dictionary's EntryCount entries (read into
// its ReadEntry) and shows it in the viewer under the dictionary's title.  A
// file that cannot be created or written, or an entry that cannot be read:
// "Ошибка чтения/записи", and no viewer; a printout that stopped is emptied.
// A REPORT.TXT that is another name of a book is refused and left alone.
void PrintDictionary(DictionaryFile& dict);

}  // namespace debitor
