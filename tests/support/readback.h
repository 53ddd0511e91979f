// Reading the written tables back with the programs an accountant opens them
// with: Python's csv module, openpyxl, LibreOffice.  Each answers with plain
// rows of texts, so that a test compares them with figures of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace debitor::test {

using Rows = std::vector<std::vector<std::string>>;

// A fresh private directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string out;  // its standard output
};
// Runs argv[0] (a full path) with argv, standard output captured.
CommandResult RunCommand(const std::vector<std::string>& argv);

// The file read by /usr/bin/python3's csv module with that encoding and
// delimiter (newline="" as the module asks); rows of UTF-8 fields.
Rows ReadCsvWithPython(const std::string& path, const std::string& encoding, char delimiter);

// Sheets of an xlsx read by openpyxl: each cell as "n:VALUE" (a number, by
// repr), "s:TEXT", "d:YYYY-MM-DD" (a date), "f:FORMULA", "b:" (empty); with
// the number format after a '|' for numbers and dates, and "*" ending the
// cells that are bold.  Each sheet's rows are preceded by a
// row holding its title, its frozen cell and its columns' widths.  With
// values, a formula cell holds the value its writer computed.
std::vector<Rows> ReadXlsxWithOpenpyxl(const std::string& path, bool values = false);

// The file converted by LibreOffice headless (a profile of its own in a
// scratch directory, set to recalculate every formula on loading) into
// out_dir with a --convert-to filter; the files it wrote, in its order
// (a CSV filter writes one per sheet).
std::vector<std::string> ConvertWithLibreOffice(const std::string& path, const std::string& filter,
                                                const std::string& out_dir);
// The CSV filter for every sheet, UTF-8, cells as formatted.
inline const char* kCsvAsShown = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,true,false,false,-1";

// The sheets of an ODS whose stored view freezes the first row, as Calc
// keeps it in settings.xml (read with Python's zipfile and ElementTree;
// LibreOffice headless opens no view, so it cannot tell).
std::vector<std::string> OdsFrozenSheets(const std::string& path);

// Kopecks of a decimal figure as a reader writes it ("-1234.5", "12", "7.05"):
// whole kopecks, or INT64_MIN when it is not such a figure.
long long KopecksOf(const std::string& figure);

}  // namespace debitor::test
