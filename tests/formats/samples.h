// The table the format tests write: Cyrillic texts with quotes, commas,
// semicolons and a line break, a date that is not valid, amounts of either
// sign from a kopeck to a billion, written by every format and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/table.h"

namespace debitor::test {

inline const Column kSampleColumns[] = {
    {"date", "Дата", CellKind::Date},          {"document", "Документ", CellKind::Text},
    {"customer", "Покупатель", CellKind::Text}, {"in_dictionary", "В словаре", CellKind::Flag},
    {"amount", "Сумма", CellKind::Amount},     {"vat", "НДС", CellKind::Amount},
};

struct Sample {
  Cell date;
  const char* document;
  const char* customer;
  bool listed;
  int64_t amount, vat;
  // The date as each reader shows it back: ISO, and day.month.year.
  const char* iso_date;
  const char* dotted_date;
};

inline std::vector<Sample> Samples() {
  return {
      {DateCell(2024, 1, 5), "Н-1", "ООО \"Ромашка\", филиал", true, 123456, 20576, "2024-01-05", "05.01.2024"},
      {DateCell(1999, 12, 31), "2", "ИП Иванов; склад №3", false, -5, 0, "1999-12-31", "31.12.1999"},
      {InvalidDateCell("31.02.24"), "Б/Н", "Первая строка\nвторая «строка»", true, 0, -1, "31.02.24",
       "31.02.24"},
      {DateCell(2025, 10, 9), "", "Ёлкин Ё.Ё.", true, 99999999999, 1, "2025-10-09", "09.10.2025"},
      {DateCell(2024, 2, 29), "x\"y", "  отступ", false, -1234500, 7, "2024-02-29", "29.02.2024"},
  };
}

// The samples written and finished; the first failure, if any.
inline TableResult WriteSamples(TableWriter& writer) {
  TableResult result = writer.Begin(kSampleColumns, "Продажи");
  if (!result.ok()) return result;
  for (const Sample& s : Samples()) {
    Cell row[] = {s.date,           TextCell(s.document),   TextCell(s.customer),
                  FlagCell(s.listed), AmountCell(s.amount), AmountCell(s.vat)};
    result = writer.Row(row);
    if (!result.ok()) return result;
  }
  return writer.Finish();
}

// kopecks as "[-]units<point>cc", worked out here on its own.
inline std::string KopecksText(int64_t value, char point) {
  std::string sign = value < 0 ? "-" : "";
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents = "0" + cents;
  return sign + std::to_string(magnitude / 100) + point + cents;
}

}  // namespace debitor::test
