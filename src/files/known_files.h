// The names of the books (journals, dictionaries) and of the work and output
// files the system writes, in one table.  Before a work or output file is
// written the file services make sure it is not another name (a symbolic or
// hard link) of any other file of this table, so that writing it can never
// destroy a book or another work file.  New books and work files get a row
// here.
#pragma once

#include <cstdint>
#include <string_view>

namespace debitor {

enum class FileRole : uint8_t {
  Journal,     // a book of records, rewritten in place by its own storage
  Dictionary,  // a book of names
  Work,        // a work, index or output file, emptied or rewritten whole
  SafetyCopy,  // the safety copy of a book while it changes (files/safe_rewrite.h)
  Log,         // the change log, only ever appended to (changelog/change_log.h)
};

struct KnownFile {
  std::string_view Name;  // as written on disk (found whatever its case)
  FileRole Role;
  uint32_t RecordSize = 0;  // a book's record or entry size; 0 for the others
};

// Every fact about a file in its row.  A book's safety copy is the book's
// name with SafetyCopyName's suffix (files/safe_rewrite.h), and has its own
// row so that no output file can be another name of it.
inline constexpr KnownFile kKnownFiles[] = {
    {"SELL1.BAS", FileRole::Journal, 70},      {"SELL2.BAS", FileRole::Journal, 70},
    {"salesmen.dic", FileRole::Dictionary, 15}, {"towar.dic", FileRole::Dictionary, 15},
    {"form_opl.dic", FileRole::Dictionary, 15}, {"MAS.DAT", FileRole::Work},
    {"MASX.DAT", FileRole::Work},          {"COORD.DAT", FileRole::Work},
    {"ALL_SELL.TXT", FileRole::Work},      {"SELL_REP.TXT", FileRole::Work},      {"AGING.TXT", FileRole::Work},
    {"ALL_SELL.NEW", FileRole::Work},  // ALL_SELL.TXT while it is written (reports/report_frame.h)
    {"REPORT.TXT", FileRole::Work},        {"SELLSMEN.HLP", FileRole::Work},
    {"SELL1.BAS.undo", FileRole::SafetyCopy},    {"SELL2.BAS.undo", FileRole::SafetyCopy},
    {"salesmen.dic.undo", FileRole::SafetyCopy}, {"towar.dic.undo", FileRole::SafetyCopy},
    {"form_opl.dic.undo", FileRole::SafetyCopy},
    {"CHANGES.LOG", FileRole::Log},
    {"BACKUP.TMP", FileRole::Work},  // a snapshot being written (upkeep/backup.h)
};

// The record size of the known file of that name (as the table writes it),
// 0 when it is no book.
constexpr uint32_t KnownRecordSize(std::string_view name) {
  for (const KnownFile& f : kKnownFiles)
    if (f.Name == name) return f.RecordSize;
  return 0;
}

// The record size of a role's books, where all its books share one (the
// journals, the dictionaries), from the table; 0 for the other roles.
constexpr uint32_t BookRecordSize(FileRole role) {
  for (const KnownFile& f : kKnownFiles)
    if (f.Role == role) return f.RecordSize;
  return 0;
}

}  // namespace debitor
