// The dictionary's printout: the whole list as a boxed one-column table in
// REPORT.TXT, shown in the report viewer, from which it can be printed.
#pragma once

namespace debitor {

struct DictionaryFile;

// The printout's file.
constexpr const char* kPrintoutFile = "REPORT.TXT";

// Writes the printout of the open dictionary's EntryCount entries (read into
// its ReadEntry) and shows it in the viewer under the dictionary's title.  A
// file that cannot be created or written, or an entry that cannot be read:
// "Ошибка чтения/записи", and no viewer; a printout that stopped is emptied.
// A REPORT.TXT that is another name of a book is refused and left alone.
void PrintDictionary(DictionaryFile& dict);

}  // namespace debitor
