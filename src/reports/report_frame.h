// What every report shares beyond its lines (output/report_line.h): the
// report period and its check, the files a report has open, the writing of
// report lines, and the abort path.
#pragma once

#include <cstdint>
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

// Closes every file the report has open (the work files cut to 0 first),
// switches the progress window off and puts back the screen saved when the
// report started.
void AbortReport();
// AbortReport, then "Ошибка чтения/записи на диск !".
void ReportWriteError();

}  // namespace debitor
