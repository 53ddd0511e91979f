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

// The record size of a book (0 for the other roles): the journals' records
// and the dictionaries' entries.
constexpr uint32_t BookRecordSize(FileRole role) {
  return role == FileRole::Journal ? 70 : role == FileRole::Dictionary ? 15 : 0;
}

struct KnownFile {
  std::string_view Name;  // as written on disk (found whatever its case)
  FileRole Role;
};

inline constexpr KnownFile kKnownFiles[] = {
    {"SELL1.BAS", FileRole::Journal},     {"SELL2.BAS", FileRole::Journal},
    {"salesmen.dic", FileRole::Dictionary}, {"towar.dic", FileRole::Dictionary},
    {"form_opl.dic", FileRole::Dictionary}, {"MAS.DAT", FileRole::Work},
    {"MASX.DAT", FileRole::Work},          {"COORD.DAT", FileRole::Work},
    {"ALL_SELL.TXT", FileRole::Work},      {"SELL_REP.TXT", FileRole::Work},
    {"REPORT.TXT", FileRole::Work},        {"SELLSMEN.HLP", FileRole::Work},
    {"SELL1.BAS.undo", FileRole::SafetyCopy},    {"SELL2.BAS.undo", FileRole::SafetyCopy},
    {"salesmen.dic.undo", FileRole::SafetyCopy}, {"towar.dic.undo", FileRole::SafetyCopy},
    {"form_opl.dic.undo", FileRole::SafetyCopy},
    {"CHANGES.LOG", FileRole::Log},
};

}  // namespace debitor
