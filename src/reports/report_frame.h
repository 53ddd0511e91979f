// What every report shares beyond its lines (output/report_line.h): the
// report period and its check, the files a report has open, the writing of
// report lines, and the abort path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "output/report_line.h"

namespace debitor {

// A date with the year counted from 1900.
struct ReportDate {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
};

extern ReportDate PeriodFrom;
extern ReportDate PeriodTo;

// The files a report has open, closed by AbortReport.  ReportHandle (file
// services) is the report file itself.  A work file is cut to 0 bytes before
// it is closed.
extern FileHandle ReportSalesHandle;
extern FileHandle ReportPaymentsHandle;
extern FileHandle ReportDictionaryHandle;
extern FileHandle ReportWorkHandle;
extern FileHandle ReportWorkNamesHandle;
// The work files' names, for emptying them anew when cutting them fails.
extern std::string_view ReportWorkName;
extern std::string_view ReportWorkNamesName;
// Set once the report has saved the screen; AbortReport puts it back only then.
extern bool ReportScreenSaved;

// A report's call after its sales pass (1) and its payments pass (2).
using ReportPassHook = std::function<void(int pass)>;

// Opens a report input for reading.  False when it is missing (the report
// goes on without it); an input that exists but cannot be opened as a
// regular file for reading sets `unreadable`.
bool OpenReportInput(FileHandle& handle, std::string_view name, bool& unreadable);

// Sets PeriodFrom and PeriodTo from the two DD.MM.YY fields of a report
// dialog; an empty or invalid date stands for 01.01.1990 / 31.12.2089.  False,
// after "Неверный диапазон дат !", when the period runs backwards.
bool CheckPeriod(const void* fromText8, const void* toText8);

// Appends the 80 bytes of ReportLine to the report file.  On a failed write:
// ReportWriteError, false.
bool WriteReportLine();
// Writes count bytes at a byte position of the report file (the caller seeks
// back to the end).  On a failed write: ReportWriteError, false.
bool WriteReportAt(const void* bytes, uint16_t count, uint64_t position);

// From here on (the report file just created) the two writes above land in
// a window of the report file held in memory, of fixed size, which goes to
// the file in one write whenever a write falls outside it: a report that
// writes blocks back into what it has written costs a few large writes, not
// one per line.  AbortReport closes the window and drops what it still
// holds; a finished report calls FlushReportWindow first.  A failed read or
// write of the window: ReportWriteError, false.
void OpenReportWindow();
bool FlushReportWindow();
// The window's size in bytes, read when it opens (80 .. 65535); tests make
// it small so that every path of the window runs.
constexpr uint32_t kDefaultReportWindowBytes = 64000;  // 800 report lines
extern uint32_t ReportWindowBytes;

// Closes every file the report has open (the work files cut to 0 first),
// switches the progress window off and puts back the screen saved when the
// report started.
void AbortReport();
// AbortReport, then "Ошибка чтения/записи на диск !".
void ReportWriteError();

// --- the balance table both reports print ---
// "Покупатель: " (CP866, 12 characters), followed in the reports by the
// customer's 15 characters.
const std::string& CustomerCaption();
// "Даты от DD.MM.YYYY до DD.MM.YYYY" for PeriodFrom..PeriodTo (32 characters).
std::string PeriodText();
// "Дебет " for a balance of 0 or more, "Кредит" below (6 characters); a
// balance that prints as 0.00 counts as 0.
const std::string& BalanceLabel(double balance);
// A figure of the table: 17 characters, right-aligned, two decimals; 17
// stars for a value whose text does not fit (FormatAmount).
std::string Figure(double value);
// The rule made from a framed row (top 0xC2/0xDA/0xBF, separator
// 0xC5/0xC3/0xB4, bottom 0xC1/0xC0/0xD9), appended.  False after
// ReportWriteError.
bool WriteRuleLine(uint8_t junction, uint8_t left, uint8_t right);
// The head of the table: top border, the two heading rows, the separator.
// False after ReportWriteError.
bool WriteBalanceHead();

}  // namespace debitor
