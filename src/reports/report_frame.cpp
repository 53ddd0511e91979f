#include "reports/report_frame.h"

#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dialogs/message_box.h"

namespace debitor {

ReportDate PeriodFrom{90, 1, 1};
ReportDate PeriodTo{189, 12, 31};
PString ReportLine;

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

void ClearReportLine() {
  ReportLine.bytes[0] = kReportWidth;
  for (int i = 1; i <= kReportWidth; ++i) ReportLine.bytes[i] = ' ';
  AppendCrLf(ReportLine);
}

void FrameReportRow() {
  ClearReportLine();
  for (int col : {0, 19, 38, 57, 77}) ReportLine.bytes[col + 1] = 0xB3;
}

void PlaceReportText(std::string_view text, int column) {
  if (column < 0 || column >= kReportWidth) return;
  size_t room = static_cast<size_t>(kReportWidth - column);
  if (text.size() > room) text = text.substr(0, room);
  PlaceText(ReportLine, text, static_cast<uint8_t>(column + 1));
}

bool WriteReportLine() {
  if (FileWrite(ReportHandle, kReportLineBytes, ReportLine.Data())) return true;
  ReportWriteError();
  return false;
}

bool WriteReportAt(const void* bytes, uint16_t count, uint32_t position) {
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
    if (!cut && !work.name.empty() && FileCreate(*work.handle, work.name)) FileClose(*work.handle);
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

void FormatDate(uint16_t year, uint16_t month, uint16_t day, char* destination10) {
  auto two = [](uint16_t v, char* at) {
    at[0] = static_cast<char>('0' + v / 10 % 10);
    at[1] = static_cast<char>('0' + v % 10);
  };
  two(day, destination10);
  destination10[2] = '.';
  two(month, destination10 + 3);
  destination10[5] = '.';
  unsigned y = static_cast<unsigned>(year) + 1900;
  destination10[6] = static_cast<char>('0' + y / 1000 % 10);
  destination10[7] = static_cast<char>('0' + y / 100 % 10);
  destination10[8] = static_cast<char>('0' + y / 10 % 10);
  destination10[9] = static_cast<char>('0' + y % 10);
}

}  // namespace debitor
