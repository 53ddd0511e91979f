/*
 * Carries a report from its open inputs to a finished file: inputs and output are attached first,
 * then come Begin, the writes and Finish. Writes go into one memory window over the output, which
 * is saved and moved when a write falls outside it, so appended lines and later patches near each
 * other share disk operations. Fail, StopIfAsked and Finish all tear the run down through Abort
 * and then set the outcome. The functions at the end word the customer, period and balance and
 * patch the figures into rows already written.
 */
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

// A text that ValidDate turns down leaves that end of the period at LedgerPeriod's default; only a
// reversed pair is refused.
bool CheckPeriod(const void* fromText8, const void* toText8, LedgerPeriod& period) {
  period = LedgerPeriod{};
  if (const std::optional<BookDate> from = ValidDate(fromText8)) period.From = *from;
  if (const std::optional<BookDate> to = ValidDate(toText8)) period.To = *to;
  if (OnOrBefore(period.From, period.To)) return true;
  ShowMessage(Cp("Неверный диапазон дат !"));
  return false;
}

// A borrowed output does not count as open, because closing it is the caller's business.
bool ReportFiles::AllClosed() const {
  return Sales == kNoFile && Payments == kNoFile && Dictionary == kNoFile && (Output == kNoFile || OutputBorrowed) &&
         Work[0].Handle == kNoFile && Work[1].Handle == kNoFile;
}

void ReportRun::OpenWindow() {
  window_ = Window{};
  // At least one report line, so that a line fits whole, and at most 65535, because the file calls
  // take a 16-bit count.
  window_.bytes.resize(std::clamp<uint32_t>(WindowBytes, kReportLineBytes, 65535));
}

// Report bytes pass this check before they go to the file: none is written until End has succeeded
// for what ReplaceOutput began.
bool ReportRun::DraftNamed() { return draftNamed_.End() || WriteError(); }

bool ReportRun::FlushWindow() {
  if (!window_.dirty) return true;
  if (!DraftNamed()) return false;
  FileSeek(files_.Output, window_.start);
  if (!FileWrite(files_.Output, static_cast<uint16_t>(window_.used), window_.bytes.data())) return WriteError();
  window_.dirty = false;
  return true;
}

// Moves the window to position, reading what the file holds from there.
bool ReportRun::MoveWindow(uint64_t position) {
  if (!FlushWindow()) return false;
  window_.start = position;
  // With a window of 400 bytes and a report of 1000, a move to 900 loads 100 bytes and a move to
  // 1000 loads none, ready for appending.
  window_.used = position < window_.end
                     ? static_cast<uint32_t>(std::min<uint64_t>(WindowSize(), window_.end - position))
                     : 0;
  if (window_.used == 0) return true;
  FileSeek(files_.Output, position);
  if (!FileRead(files_.Output, static_cast<uint16_t>(window_.used), window_.bytes.data())) return WriteError();
  return true;
}

// count bytes at position into the window, which moves when they fall
// outside it.
bool ReportRun::PutInWindow(const void* bytes, uint32_t count, uint64_t position) {
  Window& w = window_;
  if (count > WindowSize()) {  // larger than the window: straight to the file
    if (!FlushWindow() || !DraftNamed()) return false;
    FileSeek(files_.Output, position);
    if (!FileWrite(files_.Output, static_cast<uint16_t>(count), bytes)) return WriteError();
    w.end = std::max(w.end, position + count);
    w.start = w.end, w.used = 0;  // what the window held may be stale now
    return true;
  }
  // The last condition forbids a gap: bytes between used and position would be neither read from
  // the file nor written by the report, yet the flush would save them. A position equal to start +
  // used is allowed, and is the usual append.
  bool inside = position >= w.start && position + count <= w.start + WindowSize() && position <= w.start + w.used;
  if (!inside && !MoveWindow(position)) return false;
  std::memcpy(w.bytes.data() + (position - w.start), bytes, count);
  w.used = std::max(w.used, static_cast<uint32_t>(position + count - w.start));
  // The report's length including what is still only in the window; the file itself may be shorter
  // until the next flush.
  w.end = std::max(w.end, w.start + w.used);
  w.dirty = true;
  return true;
}

// Returns false in every case, so that callers can return its result directly. The message comes
// after Abort, when the progress window is off and the screen restored.
bool ReportRun::Fail(ReportMessage message) {
  // A report stopped by the disk is of no use, and on a full disk what it
  // wrote would keep the last free bytes from the books' free-space checks.
  // (A draft is emptied by Abort.)
  if (message == ReportMessage::DiskError && files_.Output != kNoFile && files_.Draft.empty())
    FileTruncate(files_.Output, 0);
  Abort();
  // Set after Abort, which leaves Stopped behind.
  outcome_ = message == ReportMessage::NoData ? LedgerStatus::NoData : LedgerStatus::DiskError;
  if (mode_ == Quiet || ShutdownRequested()) return false;
  ShowMessage(Cp(message == ReportMessage::NoData ? "Отсутствуют данные !" : "Ошибка чтения/записи на диск !"));
  return false;
}

// True once a shutdown request has torn the run down. No message is shown, and the output keeps
// what was already flushed unless it is a draft, which Abort empties.
bool ReportRun::StopIfAsked() {
  if (!ShutdownRequested()) return false;
  Abort();
  outcome_ = LedgerStatus::Stopped;
  return true;
}

bool ReportRun::OpenInputs() {
  LedgerBooks books;
  LedgerStatus status = OpenLedgerBooks(books);
  if (status == LedgerStatus::NoData) return Fail(ReportMessage::NoData);
  if (status != LedgerStatus::Done) return WriteError();
  return UseInputs(books);
}

bool ReportRun::UseInputs(const LedgerBooks& books) {
  // The handles are taken over before the check, so that Fail closes those that did open. A run
  // needs the customers and at least one of the two journals.
  files_.Sales = books.Sales;
  files_.Payments = books.Payments;
  files_.Dictionary = books.Customers;
  if ((books.Sales == kNoFile && books.Payments == kNoFile) || books.Customers == kNoFile)
    return Fail(ReportMessage::NoData);
  return true;
}

bool ReportRun::CreateOutput(std::string_view name, ReportMessage onFailure) {
  if (!FileCreateOutput(files_.Output, name)) return Fail(onFailure);
  files_.OutputBorrowed = false;
  OpenWindow();
  return true;
}

// Writes over the last report's file in place. An existing file is renamed to the draft name while
// it is open, so a run cut off midway does not leave a mixture of two reports under the final
// name; Finish renames it back.
bool ReportRun::ReplaceOutput(std::string_view name, std::string_view draft, ReportMessage onFailure) {
  const bool named = FileExists(name);
  if (!FileOpenOutput(files_.Output, named ? name : draft)) return Fail(onFailure);
  files_.OutputBorrowed = false;
  // A failed renaming leaves the file under its name: Fail empties it there.
  if (named && !FileRename(name, draft)) return Fail(onFailure);
  // A Draft that is not empty marks the output as a draft for Fail, Finish and Abort, so it is set
  // only once the file really bears that name.
  files_.Draft = draft;
  files_.Named = name;
  if (named && !draftNamed_.Begin()) return Fail(onFailure);
  OpenWindow();
  return true;
}

void ReportRun::UseOutput(FileHandle handle) {
  files_.Output = handle;
  // Keeps Abort, and with it Finish, from closing the caller's handle.
  files_.OutputBorrowed = true;
  OpenWindow();
}

bool ReportRun::CreateWork(size_t index, std::string_view name) {
  ReportWorkFile& work = files_.Work[index];
  work.Name = name;
  return FileCreateOutput(work.Handle, name) || WriteError();
}

bool ReportRun::CreatePrivateWork() {
  LedgerWork work;
  if (!debitor::CreatePrivateWork(work)) return WriteError();
  // The empty names tell Abort that these files cannot be created anew by name.
  files_.Work[0] = {work.Slots, {}};
  files_.Work[1] = {work.Names, {}};
  return true;
}

void ReportRun::Begin() {
  outcome_ = LedgerStatus::Done;
  if (mode_ == Quiet) return;
  SaveScreen();
  // Remembered so that Abort restores the screen only when it was saved; a run that fails before
  // Begin has nothing to restore.
  files_.ScreenSaved = true;
  SetProgressPercent(0);
  SetProgressEnabled(1);
}

bool ReportRun::Finish() {
  // The flush must precede the truncation and Abort: Abort discards the window together with its
  // unsaved bytes.
  if (!FlushWindow() || !DraftNamed()) return false;
  if (!files_.Draft.empty()) {
    // The draft may be longer: it held the last report.
    if (!FileTruncate(files_.Output, window_.end) || !FileRename(files_.Draft, files_.Named)) return WriteError();
    // Cleared before Abort, which would otherwise take the finished report for an unfinished draft
    // and empty it.
    files_.Draft = files_.Named = {};
  }
  Abort();
  outcome_ = LedgerStatus::Done;
  return true;
}

// The one teardown for success and failure alike. It resets files_ and the window, so anything
// needed from them must be used or copied before.
void ReportRun::Abort() {
  for (ReportWorkFile& work : files_.Work) {
    if (work.Handle == kNoFile) continue;
    // The write of no bytes cuts the file at the current position, so the seek to 0 is what makes
    // it empty the file.
    FileSeek(work.Handle, 0);
    bool cut = FileWrite(work.Handle, 0, nullptr);
    FileClose(work.Handle);
    // The cut failed: creating the file anew empties it as well.
    if (!cut && !work.Name.empty() && FileCreateOutput(work.Handle, work.Name)) FileClose(work.Handle);
  }
  FileClose(files_.Sales);
  FileClose(files_.Payments);
  FileClose(files_.Dictionary);
  if (!files_.Draft.empty()) {
    // An unfinished report: bytes of the last one may follow the new ones.
    draftNamed_.End();
    // Emptied before it gets its final name back, so that name never shows a partial report when
    // the cut succeeds.
    FileTruncate(files_.Output, 0);
    FileClose(files_.Output);
    FileRename(files_.Draft, files_.Named);
  }
  if (!files_.OutputBorrowed) FileClose(files_.Output);
  // What the window still holds is dropped: after a failure nothing more is
  // written, and a finished report has flushed it.
  window_ = Window{};
  // Copied here because files_ is reset before the screen is restored.
  bool screenSaved = files_.ScreenSaved;
  bool interactive = mode_ == Interactive;
  files_ = ReportFiles{};
  outcome_ = LedgerStatus::Stopped;
  if (interactive) SetProgressEnabled(0);
  if (screenSaved) RestoreScreen();
}

// The callbacks hold this run's address, so the watch must not outlive it. In a quiet run Percent
// stays unset.
LedgerWatch ReportRun::Watch() {
  LedgerWatch watch;
  watch.Stop = [this] { return StopIfAsked(); };
  if (mode_ == Interactive) watch.Percent = [](uint8_t percent) { SetProgressPercent(percent); };
  watch.PassDone = [this](int pass) {
    if (PassHook) PassHook(pass);
  };
  return watch;
}

bool ReportRun::Status(LedgerStatus status) {
  switch (status) {
    case LedgerStatus::Done:
      return true;
    case LedgerStatus::NoData:
      return Fail(ReportMessage::NoData);
    case LedgerStatus::DiskError:
      return WriteError();
    case LedgerStatus::Stopped:
      // StopIfAsked has already torn the run down and set the outcome when the engine stops at its
      // request, so nothing is added here.
      break;
  }
  return false;
}

// Appends at the report's end wherever the last WriteAt landed, so patches do not move the place
// of the next line.
bool ReportRun::WriteLine() { return PutInWindow(Line.Data(), kReportLineBytes, window_.end); }

bool ReportRun::WriteLines(const uint8_t* lines, size_t count) {
  // Lines that fit the window together go into it in one piece.
  if (count * kReportLineBytes <= WindowSize())
    return PutInWindow(lines, static_cast<uint32_t>(count * kReportLineBytes), window_.end);
  for (size_t i = 0; i < count; ++i)
    if (!PutInWindow(lines + i * kReportLineBytes, kReportLineBytes, window_.end)) return false;
  return true;
}

bool ReportRun::WriteBytes(const uint8_t* bytes, size_t count) {
  if (count <= WindowSize()) return PutInWindow(bytes, static_cast<uint32_t>(count), window_.end);
  // Pending bytes go out first, then the block in pieces no larger than the window: 100000 bytes
  // with a window of 65535 go as 65535 and 34465.
  if (!FlushWindow() || !DraftNamed()) return false;
  FileSeek(files_.Output, window_.end);
  for (size_t done = 0; done < count;) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(WindowSize(), count - done));
    if (!FileWrite(files_.Output, static_cast<uint16_t>(piece), bytes + done)) return WriteError();
    done += piece;
  }
  window_.end += count;
  // The window is left empty at the new end, where the next line is appended without reading
  // anything back.
  window_.start = window_.end, window_.used = 0;
  return true;
}

bool ReportRun::WriteAt(const void* bytes, uint16_t count, uint64_t position) {
  return PutInWindow(bytes, count, position);
}

bool ReportRun::WriteRule(uint8_t junction, uint8_t left, uint8_t right) {
  FrameReportRow(Line);
  MakeRuleLine(Line, junction, left, right);
  return WriteLine();
}

std::string CustomerText(const uint8_t* customer15) {
  std::string text = Cp("Покупатель: ");
  // Takes a fixed number of bytes, padding included, and looks for no terminator.
  text.append(reinterpret_cast<const char*>(customer15), kDictionaryEntrySize);
  return text;
}

std::string PeriodText(const LedgerPeriod& period) {
  std::string text = Cp("Даты от   .  .     до 00.00.0000");
  // The offsets count CP866 bytes, one to a character, so they hold only after Cp: the first
  // date's place starts at byte 8, the second's at 22. A change of the wording shifts both.
  FormatDate(period.From.Year, period.From.Month, period.From.Day, text.data() + 8);
  FormatDate(period.To.Year, period.To.Month, period.To.Day, text.data() + 22);
  return text;
}

std::string ReportDocumentTitle(std::string_view nameUtf8, const LedgerPeriod& period, const uint8_t* customer15) {
  std::string title = Cp(nameUtf8);
  // A null customer15 leaves the name out, and the title is then the report's name and the period.
  if (customer15) {
    std::string name(reinterpret_cast<const char*>(customer15), 15);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    title += ", " + name;
  }
  return title + ", " + PeriodText(period);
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

// Whole kopecks leave no rounding remainder, so the sign alone decides; zero counts as debit.
const std::string& BalanceLabel(Kopecks balance) {
  static const std::string debit = Cp("Дебет "), credit = Cp("Кредит");
  return balance >= 0 ? debit : credit;
}

// Writes exactly four lines. The customer report puts four of its own before them and counts on
// eight in all for the place of its first block.
bool WriteBalanceHead(ReportRun& run) {
  static const std::string head1 = Cp("Сальдо на        │ Обороты по       │ Обороты по       │ Сальдо  на");
  static const std::string head2 = Cp("начало периода   │ дебету(отпущено) │ кредиту(оплачено)│ конец периода");
  if (!run.WriteRule(0xC2, 0xDA, 0xBF)) return false;
  for (const std::string* head : {&head1, &head2}) {
    FrameReportRow(run.Line);
    PlaceReportText(run.Line, *head, 2);
    if (!run.WriteLine()) return false;
  }
  return run.WriteRule(0xC5, 0xC3, 0xB4);
}

// The rows must already be in the report, since the texts replace bytes at fixed places: the start
// of a line plus a column.
bool WriteBalance(ReportRun& run, const AccountFigures& balance, const BalancePlaces& places) {
  constexpr uint64_t kDebitCol = 20, kCreditCol = 39;
  Kopecks closing = balance.Closing();
  // The balances are printed without a sign, as the label beside them names the side.
  auto size = [](Kopecks v) { return v < 0 ? AddKopecks(0, -v) : v; };
  struct Place {
    // Held by value, because Figure returns a temporary that a view would outlive.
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
    if (!run.WriteAt(p.text.data(), static_cast<uint16_t>(p.text.size()), p.at)) return false;
  return true;
}

}  // namespace debitor
