#include "reports/report_frame.h"

#include "common/convert.h"
#include "common/cp866.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dialogs/message_box.h"

namespace debitor {

ReportDate PeriodFrom{90, 1, 1};
ReportDate PeriodTo{189, 12, 31};

FileHandle ReportSalesHandle = kNoFile;
FileHandle ReportPaymentsHandle = kNoFile;
FileHandle ReportDictionaryHandle = kNoFile;
FileHandle ReportWorkHandle = kNoFile;
FileHandle ReportWorkNamesHandle = kNoFile;
bool ReportScreenSaved = false;
std::string_view ReportWorkName;
std::string_view ReportWorkNamesName;

bool CheckPeriod(const void* fromText8, const void* toText8) {
  if (ValidDate(fromText8))
    PeriodFrom = {DateYear, DateMonth, DateDay};
  else
    PeriodFrom = {90, 1, 1};
  if (ValidDate(toText8))
    PeriodTo = {DateYear, DateMonth, DateDay};
  else
    PeriodTo = {189, 12, 31};
  if (CompareDates(PeriodFrom.Year, PeriodFrom.Month, PeriodFrom.Day, PeriodTo.Year, PeriodTo.Month, PeriodTo.Day))
    return true;
  ShowMessage(Cp("Неверный диапазон дат !"));
  return false;
}

bool WriteReportLine() {
  if (FileWrite(ReportHandle, kReportLineBytes, ReportLine.Data())) return true;
  ReportWriteError();
  return false;
}

bool WriteReportAt(const void* bytes, uint16_t count, uint64_t position) {
  FileSeek(ReportHandle, position);
  if (FileWrite(ReportHandle, count, bytes)) return true;
  ReportWriteError();
  return false;
}

void AbortReport() {
  struct Work {
    FileHandle* handle;
    std::string_view name;
  };
  for (Work work : {Work{&ReportWorkHandle, ReportWorkName}, Work{&ReportWorkNamesHandle, ReportWorkNamesName}}) {
    if (*work.handle == kNoFile) continue;
    FileSeek(*work.handle, 0);
    bool cut = FileWrite(*work.handle, 0, nullptr);
    FileClose(*work.handle);
    // The cut failed: creating the file anew empties it as well.
    if (!cut && !work.name.empty() && FileCreateOutput(*work.handle, work.name)) FileClose(*work.handle);
  }
  FileClose(ReportSalesHandle);
  FileClose(ReportPaymentsHandle);
  FileClose(ReportDictionaryHandle);
  FileClose(ReportHandle);
  SetProgressEnabled(0);
  if (ReportScreenSaved) {
    ReportScreenSaved = false;
    RestoreScreen();
  }
}

void ReportWriteError() {
  AbortReport();
  ShowMessage(Cp("Ошибка чтения/записи на диск !"));
}

}  // namespace debitor
