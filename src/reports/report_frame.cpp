#include "reports/report_frame.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "dictionaries/dictionary_descriptor.h"

namespace debitor {

ReportDate PeriodFrom{90, 1, 1};
ReportDate PeriodTo{189, 12, 31};
uint32_t ReportWindowBytes = kDefaultReportWindowBytes;

bool CheckPeriod(const void* fromText8, const void* toText8) {
  if (const std::optional<BookDate> from = ValidDate(fromText8))
    PeriodFrom = {from->Year, from->Month, from->Day};
  else
    PeriodFrom = {90, 1, 1};
  if (const std::optional<BookDate> to = ValidDate(toText8))
    PeriodTo = {to->Year, to->Month, to->Day};
  else
    PeriodTo = {189, 12, 31};
  if (CompareDates(PeriodFrom.Year, PeriodFrom.Month, PeriodFrom.Day, PeriodTo.Year, PeriodTo.Month, PeriodTo.Day))
    return true;
  ShowMessage(Cp("Неверный диапазон дат !"));
  return false;
}

namespace {

ReportFiles g_report;

// The window over the report file: bytes [start, start + used) of the file
// as the report has made them so far; dirty when the file does not hold them
// yet.  end is the report's length, the window's bytes included.
struct ReportWindow {
  std::vector<uint8_t> bytes;  // its size is the window's
  uint64_t start = 0;
  uint32_t used = 0;
  uint64_t end = 0;
  bool dirty = false;
};
ReportWindow g_window;

ReportPassHook& PassHook() {
  static ReportPassHook hook;
  return hook;
}

uint32_t WindowSize() { return static_cast<uint32_t>(g_window.bytes.size()); }

bool FlushWindow() {
  if (!g_window.dirty) return true;
  FileSeek(g_report.Output, g_window.start);
  if (!FileWrite(g_report.Output, static_cast<uint16_t>(g_window.used), g_window.bytes.data()))
    return ReportWriteError();
  g_window.dirty = false;
  return true;
}

// Moves the window to position, reading what the file holds from there.
bool MoveWindow(uint64_t position) {
  if (!FlushWindow()) return false;
  g_window.start = position;
  g_window.used =
      position < g_window.end ? static_cast<uint32_t>(std::min<uint64_t>(WindowSize(), g_window.end - position)) : 0;
  if (g_window.used == 0) return true;
  FileSeek(g_report.Output, position);
  if (!FileRead(g_report.Output, static_cast<uint16_t>(g_window.used), g_window.bytes.data()))
    return ReportWriteError();
  return true;
}

// count bytes at position into the window, which moves when they fall
// outside it.
bool PutInWindow(const void* bytes, uint32_t count, uint64_t position) {
  ReportWindow& w = g_window;
  if (count > WindowSize()) {  // larger than the window: straight to the file
    if (!FlushWindow()) return false;
    FileSeek(g_report.Output, position);
    if (!FileWrite(g_report.Output, static_cast<uint16_t>(count), bytes)) return ReportWriteError();
    w.end = std::max(w.end, position + count);
    w.start = w.end, w.used = 0;  // what the window held may be stale now
    return true;
  }
  bool inside = position >= w.start && position + count <= w.start + WindowSize() && position <= w.start + w.used;
  if (!inside && !MoveWindow(position)) return false;
  std::memcpy(w.bytes.data() + (position - w.start), bytes, count);
  w.used = std::max(w.used, static_cast<uint32_t>(position + count - w.start));
  w.end = std::max(w.end, w.start + w.used);
  w.dirty = true;
  return true;
}

}  // namespace

bool ReportFiles::AllClosed() const {
  return Sales == kNoFile && Payments == kNoFile && Dictionary == kNoFile && Output == kNoFile &&
         Work[0].Handle == kNoFile && Work[1].Handle == kNoFile;
}

const ReportFiles& CurrentReport() { return g_report; }

bool ReportFail(ReportMessage message) {
  // A report stopped by the disk is of no use, and on a full disk what it
  // wrote would keep the last free bytes from the books' free-space checks.
  if (message == ReportMessage::DiskError && g_report.Output != kNoFile) FileTruncate(g_report.Output, 0);
  AbortReport();
  if (ShutdownRequested()) return false;
  ShowMessage(Cp(message == ReportMessage::NoData ? "Отсутствуют данные !" : "Ошибка чтения/записи на диск !"));
  return false;
}

bool StopReportIfAsked() {
  if (!ShutdownRequested()) return false;
  AbortReport();
  return true;
}

bool ReportWriteError() { return ReportFail(ReportMessage::DiskError); }

bool OpenReportInputs() {
  LedgerBooks books;
  LedgerStatus status = OpenLedgerBooks(books);
  g_report.Sales = books.Sales;
  g_report.Payments = books.Payments;
  g_report.Dictionary = books.Customers;
  if (status == LedgerStatus::NoData) return ReportFail(ReportMessage::NoData);
  if (status != LedgerStatus::Done) return ReportWriteError();
  return true;
}

bool CreateReportOutput(std::string_view name, ReportMessage onFailure) {
  if (!FileCreateOutput(g_report.Output, name)) return ReportFail(onFailure);
  g_window = ReportWindow{};
  g_window.bytes.resize(std::clamp<uint32_t>(ReportWindowBytes, kReportLineBytes, 65535));
  return true;
}

bool CreateReportWork(size_t index, std::string_view name) {
  ReportWorkFile& work = g_report.Work[index];
  work.Name = name;
  return FileCreateOutput(work.Handle, name) || ReportWriteError();
}

void BeginReport() {
  SaveScreen();
  g_report.ScreenSaved = true;
  ProgressPercent.store(0);
  SetProgressEnabled(1);
}

bool FinishReport() {
  if (!FlushWindow()) return false;
  AbortReport();
  return true;
}

void AbortReport() {
  for (ReportWorkFile& work : g_report.Work) {
    if (work.Handle == kNoFile) continue;
    FileSeek(work.Handle, 0);
    bool cut = FileWrite(work.Handle, 0, nullptr);
    FileClose(work.Handle);
    // The cut failed: creating the file anew empties it as well.
    if (!cut && !work.Name.empty() && FileCreateOutput(work.Handle, work.Name)) FileClose(work.Handle);
  }
  FileClose(g_report.Sales);
  FileClose(g_report.Payments);
  FileClose(g_report.Dictionary);
  FileClose(g_report.Output);
  // What the window still holds is dropped: after a failure nothing more is
  // written, and a finished report has flushed it.
  g_window = ReportWindow{};
  bool screenSaved = g_report.ScreenSaved;
  g_report = ReportFiles{};
  SetProgressEnabled(0);
  if (screenSaved) RestoreScreen();
}

void SetReportPassHook(ReportPassHook hook) { PassHook() = std::move(hook); }

void ReportPassDone(int pass) {
  if (PassHook()) PassHook()(pass);
}

LedgerPeriod ReportPeriod() { return {PeriodFrom, PeriodTo}; }

LedgerBooks ReportBooks() { return {g_report.Sales, g_report.Payments, g_report.Dictionary}; }

LedgerWatch ReportWatch() {
  LedgerWatch watch;
  watch.Stop = [] { return StopReportIfAsked(); };
  watch.Percent = [](uint8_t percent) { ProgressPercent.store(percent); };
  watch.PassDone = [](int pass) { ReportPassDone(pass); };
  return watch;
}

bool ReportStatus(LedgerStatus status) {
  switch (status) {
    case LedgerStatus::Done:
      return true;
    case LedgerStatus::NoData:
      return ReportFail(ReportMessage::NoData);
    case LedgerStatus::DiskError:
      return ReportWriteError();
    case LedgerStatus::Stopped:
      break;
  }
  return false;
}

bool WriteReportLine() { return PutInWindow(ReportLine.Data(), kReportLineBytes, g_window.end); }

bool WriteReportLines(const uint8_t* lines, size_t count) {
  // Lines that fit the window together go into it in one piece.
  if (count * kReportLineBytes <= WindowSize())
    return PutInWindow(lines, static_cast<uint32_t>(count * kReportLineBytes), g_window.end);
  for (size_t i = 0; i < count; ++i)
    if (!PutInWindow(lines + i * kReportLineBytes, kReportLineBytes, g_window.end)) return false;
  return true;
}

bool WriteReportAt(const void* bytes, uint16_t count, uint64_t position) {
  return PutInWindow(bytes, count, position);
}

uint64_t ReportLength() { return g_window.end; }

bool WriteRuleLine(uint8_t junction, uint8_t left, uint8_t right) {
  FrameReportRow();
  MakeRuleLine(ReportLine, junction, left, right);
  return WriteReportLine();
}

std::string CustomerText(const uint8_t* customer15) {
  std::string text = Cp("Покупатель: ");
  text.append(reinterpret_cast<const char*>(customer15), kDictionaryEntrySize);
  return text;
}

std::string PeriodText() {
  std::string text = Cp("Даты от   .  .     до 00.00.0000");
  FormatDate(PeriodFrom.Year, PeriodFrom.Month, PeriodFrom.Day, text.data() + 8);
  FormatDate(PeriodTo.Year, PeriodTo.Month, PeriodTo.Day, text.data() + 22);
  return text;
}

std::string Figure(double value) { return FormatAmount(value, 17, 2); }

const std::string& BalanceLabel(double balance) {
  static const std::string debit = Cp("Дебет "), credit = Cp("Кредит");
  // A balance that prints as 0.00 (what is left of a settled account after
  // the sums' rounding) is settled, not owed to the customer.
  if (balance >= 0 || Figure(balance) == Figure(0.0)) return debit;
  return credit;
}

std::string Figure(Kopecks value) { return FormatKopecks(value, 17); }

const std::string& BalanceLabel(Kopecks balance) {
  static const std::string debit = Cp("Дебет "), credit = Cp("Кредит");
  return balance >= 0 ? debit : credit;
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

bool WriteBalance(const AccountFigures& balance, const BalancePlaces& places) {
  constexpr uint64_t kDebitCol = 20, kCreditCol = 39;
  Kopecks closing = balance.Closing();
  auto size = [](Kopecks v) { return v < 0 ? AddKopecks(0, -v) : v; };
  struct Place {
    std::string text;
    uint64_t at;
  };
  const Place texts[] = {
      {BalanceLabel(balance.Opening), places.LabelsLine + places.OpeningLabelCol},
      {Figure(balance.Debit), places.TurnoversLine + kDebitCol},
      {Figure(balance.Credit), places.TurnoversLine + kCreditCol},
      {BalanceLabel(closing), places.LabelsLine + places.ClosingLabelCol},
      {Figure(size(balance.Opening)), places.BalancesLine + places.OpeningCol},
      {Figure(size(closing)), places.BalancesLine + places.ClosingCol},
  };
  for (const Place& p : texts)
    if (!WriteReportAt(p.text.data(), static_cast<uint16_t>(p.text.size()), p.at)) return false;
  return true;
}

}  // namespace debitor
