// Random books for the report and storage targets: journals and dictionaries
// made either of well-formed records whose fields come from tables of
// telling values (dates such as 99.99.99 or blanks, amounts such as 1e308,
// nan or 12,50, names that differ only in case) or of raw bytes, and each
// file possibly missing or a directory.
#pragma once

#include <string>
#include <vector>

#include "fuzz_support.h"

namespace debitor::fuzz {

// The 15-byte names the journals' customers are picked from.
std::vector<std::string> MakeNames(Input& input, size_t maxCount);
// A dictionary file of those names (sorted or not, as they came).
std::string DictionaryBytes(const std::vector<std::string>& names);
// An 8-byte date text: a valid date, one of the damaged ones, or raw bytes.
std::string DateText(Input& input);
// A 17-byte amount text.
std::string AmountText(Input& input);
// A 15-byte field: one of the names, or raw bytes.
std::string NameField(Input& input, const std::vector<std::string>& names);
// A journal: whole records (dates, names, amounts as above), now and then a
// trailing fragment; or raw bytes.
std::string JournalBytes(Input& input, const std::vector<std::string>& names, size_t maxRecords);

// How a book stands in the directory.
enum class Presence { File, Missing, Directory };
Presence ChoosePresence(Input& input);
// Writes the file, makes a directory of that name, or nothing.
void Place(const std::string& name, Presence presence, const std::string& bytes);

}  // namespace debitor::fuzz
