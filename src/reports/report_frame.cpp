#include "reports/report_frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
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

bool OpenReportInput(FileHandle& handle, std::string_view name, bool& unreadable) {
  if (FileOpenRead(handle, name)) return true;
  if (FileExists(name)) unreadable = true;
  return false;
}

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

namespace {

// The window over the report file: bytes [start, start + used) of the file
// as the report has made them so far; dirty when the file does not hold them
// yet.  end is the report's length, the window's bytes included.
struct ReportWindow {
  bool open = false;
  std::vector<uint8_t> bytes;
  uint64_t start = 0;
  uint32_t used = 0;
  uint64_t end = 0;
  bool dirty = false;
};
ReportWindow g_window;
uint32_t g_windowBytes = 0;  // the size of the window open now

bool FlushWindow() {
  if (!g_window.dirty) return true;
  FileSeek(ReportHandle, g_window.start);
  if (!FileWrite(ReportHandle, static_cast<uint16_t>(g_window.used), g_window.bytes.data())) {
    ReportWriteError();
    return false;
  }
  g_window.dirty = false;
  return true;
}

// Moves the window to position, reading what the file holds from there.
bool MoveWindow(uint64_t position) {
  if (!FlushWindow()) return false;
  g_window.start = position;
  g_window.used = position < g_window.end ? static_cast<uint32_t>(std::min<uint64_t>(g_windowBytes, g_window.end - position)) : 0;
  if (g_window.used == 0) return true;
  FileSeek(ReportHandle, position);
  if (!FileRead(ReportHandle, static_cast<uint16_t>(g_window.used), g_window.bytes.data())) {
    ReportWriteError();
    return false;
  }
  return true;
}

// count bytes at position into the window, which moves when they fall
// outside it.
bool PutInWindow(const void* bytes, uint32_t count, uint64_t position) {
  ReportWindow& w = g_window;
  if (count > g_windowBytes) {  // larger than the window: straight to the file
    if (!FlushWindow()) return false;
    FileSeek(ReportHandle, position);
    if (!FileWrite(ReportHandle, static_cast<uint16_t>(count), bytes)) {
      ReportWriteError();
      return false;
    }
    w.end = std::max(w.end, position + count);
    w.start = w.end, w.used = 0;  // what the window held may be stale now
    return true;
  }
  bool inside = position >= w.start && position + count <= w.start + g_windowBytes && position <= w.start + w.used;
  if (!inside && !MoveWindow(position)) return false;
  std::memcpy(w.bytes.data() + (position - w.start), bytes, count);
  w.used = std::max(w.used, static_cast<uint32_t>(position + count - w.start));
  w.end = std::max(w.end, w.start + w.used);
  w.dirty = true;
  return true;
}

}  // namespace

uint32_t ReportWindowBytes = kDefaultReportWindowBytes;

void OpenReportWindow() {
  g_windowBytes = std::clamp<uint32_t>(ReportWindowBytes, kReportLineBytes, 65535);
  g_window.open = true;
  g_window.bytes.resize(g_windowBytes);
  g_window.start = g_window.end = 0;
  g_window.used = 0;
  g_window.dirty = false;
}

bool FlushReportWindow() { return !g_window.open || FlushWindow(); }

bool WriteReportLine() {
  if (g_window.open) return PutInWindow(ReportLine.Data(), kReportLineBytes, g_window.end);
  if (FileWrite(ReportHandle, kReportLineBytes, ReportLine.Data())) return true;
  ReportWriteError();
  return false;
}

bool WriteReportAt(const void* bytes, uint16_t count, uint64_t position) {
  if (g_window.open) return PutInWindow(bytes, count, position);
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
  // What the window still holds is dropped: after a failure nothing more is
  // written, and a finished report has flushed it.
  g_window = ReportWindow{};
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

const std::string& CustomerCaption() {
  static const std::string text = Cp("Покупатель: ");
  return text;
}

std::string PeriodText() {
  std::string text = Cp("Даты от   .  .     до 00.00.0000");
  FormatDate(PeriodFrom.Year, PeriodFrom.Month, PeriodFrom.Day, text.data() + 8);
  FormatDate(PeriodTo.Year, PeriodTo.Month, PeriodTo.Day, text.data() + 22);
  return text;
}

const std::string& BalanceLabel(double balance) {
  static const std::string debit = Cp("Дебет "), credit = Cp("Кредит");
  // A balance that prints as 0.00 (what is left of a settled account after
  // the sums' rounding) is settled, not owed to the customer.
  if (balance >= 0 || Figure(balance) == Figure(0)) return debit;
  return credit;
}

std::string Figure(double value) { return FormatAmount(value, 17, 2); }

bool WriteRuleLine(uint8_t junction, uint8_t left, uint8_t right) {
  FrameReportRow();
  MakeRuleLine(ReportLine, junction, left, right);
  return WriteReportLine();
}

bool WriteBalanceHead() {
  static const std::string head1 = Cp("Сальдо на        │ Обороты по       │ Обороты по       │ Сальдо  на");
  static const std::string head2 = Cp("начало периода   │ дебету(отпущено) │ кредиту(оплачено)│ конец периода");
  if (!WriteRuleLine(0xC2, 0xDA, 0xBF)) return false;
  for (const std::string* head : {&head1, &head2}) {
    FrameReportRow();
    PlaceReportText(*head, 2);
    if (!WriteReportLine()) return false;
  }
  return WriteRuleLine(0xC5, 0xC3, 0xB4);
}

}  // namespace debitor
