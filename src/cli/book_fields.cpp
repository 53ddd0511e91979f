/*
 * Turns the fixed-width CP866 fields of a book record into UTF-8 text, dates and amounts; a bad
 * date or amount is shown or reported, and does not stop the answer.
 */
#include "cli/book_fields.h"

#include <cmath>
#include <cstdio>

#include "common/convert.h"
#include "common/cp866.h"
#include "ledger/receivables.h"

namespace debitor {

// Only trailing spaces go; a field of nothing but spaces gives an empty text.
std::string FieldText(const char* field, size_t size) {
  while (size > 0 && field[size - 1] == ' ') --size;
  return Cp866ToUtf8(std::string_view(field, size));
}

std::optional<CommandDate> BookFieldDate(const char* text8) {
  std::optional<debitor::BookDate> d = ValidDate(text8);
  if (!d) return std::nullopt;
  // Book years count from 1900: 124 becomes 2024.
  return CommandDate{1900 + d->Year, d->Month, d->Day};
}

Cell BookDateCell(const char* text8) {
  if (std::optional<CommandDate> d = BookFieldDate(text8)) return DateCell(d->Year, d->Month, d->Day);
  return InvalidDateCell(FieldText(text8, 8));
}

int64_t BookKopecks(const char* text17, std::string_view book, uint64_t record) {
  // The engine's rule, as the reports sum them.
  bool notANumber = false;
  Kopecks kopecks = AmountKopecks(text17, &notANumber);
  if (!notANumber) return kopecks;
  std::string text = FieldText(text17, 17);
  // Keeps control bytes off the terminal. The unsigned cast spares UTF-8 bytes above 0x7F, which
  // could be negative as char.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  fprintf(stderr, "debitor: %.*s, record %llu: the amount '%s' is not a number; counted as 0\n",
          static_cast<int>(book.size()), book.data(), static_cast<unsigned long long>(record), text.c_str());
  return 0;
}

}  // namespace debitor
