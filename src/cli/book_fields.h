// The fields of the books as a command hands them on: text trimmed and in
// UTF-8, dates checked, amounts in whole kopecks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_date.h"
#include "formats/table.h"

namespace debitor {

// The field's CP866 bytes without their trailing blanks, in UTF-8.
std::string FieldText(const char* field, size_t size);
// A book's DD.MM.YY date, or nothing when it is not a valid date.
std::optional<CommandDate> BookFieldDate(const char* text8);
// The date cell of a book's date: the date, or the text as it stands.
Cell BookDateCell(const char* text8);
// A book's amount in whole kopecks.  A figure that is not a number is said
// on standard error with the book's name and the record's number (from 1)
// and counts as 0.
int64_t BookKopecks(const char* text17, std::string_view book, uint64_t record);

}  // namespace debitor
