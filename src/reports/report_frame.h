// What every text report shares beyond its lines (output/report_line.h): the
// report period and its check, and the report run: one report being made,
// with its period, its open files, its window over the report file, the line
// it is making, its progress and the screen it saved.  A run is an object of
// its caller (the report dialog, the command line, a test), so the same
// report can run any number of times in one process with nothing to reset.
//
//   ReportRun run;                                  // interactive: screen, progress, messages
//   if (!CheckPeriod(from8, to8, run.Period)) ...   // "Неверный диапазон дат !"
//   bool made = MakeAllCustomersReport(run);        // ALL_SELL.TXT in the current directory
//
//   ReportRun quiet(ReportRun::Quiet);              // no screen, no message: run.Outcome() says
//   quiet.Period = period;
//   LedgerStatus s = WriteAllCustomersText(quiet, books, output);   // any output file
//
// The rule of failures: the code that finds a failure reports it, once,
// through Fail (which first ends the run through Abort), and gives false;
// whoever calls a function that gave false only stops.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pstring.h"
#include "files/file_services.h"
#include "ledger/receivables.h"
#include "output/report_line.h"

namespace debitor {

// A date with the year counted from 1900.
using ReportDate = LedgerDate;

// The period from the two DD.MM.YY fields of a report dialog; an empty or
// invalid date stands for 01.01.1990 / 31.12.2089.  False, after "Неверный
// диапазон дат !", when the period runs backwards (`period` is set either way).
bool CheckPeriod(const void* fromText8, const void* toText8, LedgerPeriod& period);

struct ReportWorkFile {
  FileHandle Handle = kNoFile;
  std::string_view Name;  // for emptying it anew when cutting it fails; empty for a private file
};

// The files of a run: Abort closes everything in it.
struct ReportFiles {
  FileHandle Sales = kNoFile;       // SELL1.BAS for reading; kNoFile when it is missing
  FileHandle Payments = kNoFile;    // SELL2.BAS for reading; kNoFile when it is missing
  FileHandle Dictionary = kNoFile;  // salesmen.dic for reading
  FileHandle Output = kNoFile;      // the report file, written through the window
  std::array<ReportWorkFile, 2> Work{};  // cut to 0 bytes before they are closed
  bool OutputBorrowed = false;      // the caller's output: left open by Abort
  // Set while Output is a report rewritten under its draft name
  // (ReplaceOutput): Draft is the name it has, Named the name it gets back.
  std::string_view Draft, Named;
  bool ScreenSaved = false;         // Abort puts the screen back only then

  bool AllClosed() const;
};

enum class ReportMessage : uint8_t {
  NoData,     // "Отсутствуют данные !"
  DiskError,  // "Ошибка чтения/записи на диск !"
};

// The report file's writes land in a window of it held in memory, of fixed
// size, which goes to the file in one write whenever a write falls outside
// it (and at Finish): a report that writes into lines it has written before
// costs a few large reads and writes, not one per line.
constexpr uint32_t kDefaultReportWindowBytes = 64000;  // 800 report lines

class ReportRun {
 public:
  enum Mode : uint8_t {
    Interactive,  // the screen saved, the progress window on, failures told in a message box
    Quiet,        // none of that: Outcome() tells how the run ended
  };
  explicit ReportRun(Mode mode = Interactive) : mode_(mode) {}
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;
  ~ReportRun() { Abort(); }

  LedgerPeriod Period;
  // The window's size in bytes, read when the report file is created
  // (80 .. 65535); tests make it small so that every path of the window runs.
  uint32_t WindowBytes = kDefaultReportWindowBytes;
  // Called after the sales pass (1) and the payments pass (2); tests watch
  // the progress there.
  std::function<void(int pass)> PassHook;
  // The line being made: 78 characters and CR LF.
  PString Line;

  const ReportFiles& Files() const { return files_; }
  // Done after a complete report; else what ended it.
  LedgerStatus Outcome() const { return outcome_; }

  // --- opening ---
  // The journals and the customers dictionary of the current directory, for
  // reading.  A journal that is missing is left out; when both are, or the
  // dictionary is: "Отсутствуют данные !".  An input that is there but cannot
  // be read: the disk error.  False once reported.
  bool OpenInputs();
  // Books the caller opened; the run closes them when it ends.  Without
  // either journal or without the dictionary: no data, false once reported.
  bool UseInputs(const LedgerBooks& books);
  // Creates the report file (an existing one is emptied; a file that is
  // another name of a book or work file is refused) and opens the window
  // over it.  False once `onFailure` is reported.
  bool CreateOutput(std::string_view name, ReportMessage onFailure);
  // CreateOutput for a large report made again and again: the file of the
  // last report is written over in place under a second name, the draft,
  // and gets its name back at the end, cut to the new report's length.
  // Its pages in memory are used again: nothing is freed when it would be
  // emptied and refilled, and no flush to the disk is forced when it is
  // closed (which a file system may do for a file cut to 0 and written
  // again, or renamed over another).
  //   1. The file under `name` (or the draft a crash left, or a new draft
  //      when there is neither) is opened with the checks of an output.
  //   2. `name` becomes `draft`, and that is made durable (the disk works
  //      on it while the journals are read; the first write of the draft
  //      waits for it): from here on the name stands for no file, so that
  //      nobody, after a crash or a power cut either, finds bytes of the new
  //      report after bytes of the last.
  //   3. The report is written from the start.  Finish cuts it to its length
  //      and gives it back its name (not made durable: a report is not).
  //   Abort before the end cuts the draft to 0 and gives it back its name.
  // After a crash the name is the last report (before 2), no file (between 2
  // and 3's renaming; the draft holds bytes of both and is taken for the next
  // report) or the new report; a failed or stopped report leaves it empty.
  // (Only a power cut shortly after a report, before the system has written
  // the new pages, can leave old blocks in it on the disk.)
  bool ReplaceOutput(std::string_view name, std::string_view draft, ReportMessage onFailure);
  // An output the caller opened for reading and writing, empty; the run
  // writes it and leaves it open.
  void UseOutput(FileHandle handle);
  // Creates work file number index (0 or 1) in the current directory.
  // False once the disk error is reported.
  bool CreateWork(size_t index, std::string_view name);
  // Both work files private and unnamed, outside the data directory.
  bool CreatePrivateWork();
  // The screen saved and the progress window on, at 0 % (interactive).
  void Begin();

  // --- ending ---
  // The last of the window into the report file, then Abort.  False once
  // the disk error is reported.
  bool Finish();
  // Closes every file of the run (the work files cut to 0 first; a borrowed
  // output stays open), drops what the window still holds, switches the
  // progress window off and puts back the screen saved by Begin.
  void Abort();
  // Abort, then the message (interactive); false.  A disk error first
  // empties the report file, so a stopped report keeps no disk space.  No
  // message when the program has been asked to end.
  bool Fail(ReportMessage message);
  bool WriteError() { return Fail(ReportMessage::DiskError); }
  // When the program has been asked to end (a signal): Abort and true, so
  // that the report stops at once, its work files emptied, with no message.
  bool StopIfAsked();

  // --- the engine's view of the run ---
  LedgerBooks Books() const { return {files_.Sales, files_.Payments, files_.Dictionary}; }
  LedgerWork Work() const { return {files_.Work[0].Handle, files_.Work[1].Handle}; }
  // The end request (StopIfAsked), the progress percentage, the pass hook.
  LedgerWatch Watch();
  // Done: true.  The others end the run (once) and give false: no data and
  // disk errors reported, a stop without a message (the stop has ended the
  // run already, and so has a writer whose write failed).
  bool Status(LedgerStatus status);

  // --- writing ---
  // Appends the 80 bytes of Line.  False once reported.
  bool WriteLine();
  // Appends `count` whole lines of 80 bytes each.  False once reported.
  bool WriteLines(const uint8_t* lines, size_t count);
  // Appends `count` bytes of whole lines: through the window when they fit
  // in it, else straight to the file in writes of the window's size.  False
  // once reported.
  bool WriteBytes(const uint8_t* bytes, size_t count);
  // Writes count bytes at a byte position of the report file.
  bool WriteAt(const void* bytes, uint16_t count, uint64_t position);
  // The report file's length as written so far (the window's bytes included).
  uint64_t Length() const { return window_.end; }
  // The rule made from a framed row (top 0xC2/0xDA/0xBF, separator
  // 0xC5/0xC3/0xB4, bottom 0xC1/0xC0/0xD9, boxes with 0xC4 junctions),
  // appended.  False once reported.
  bool WriteRule(uint8_t junction, uint8_t left, uint8_t right);

 private:
  struct Window {
    std::vector<uint8_t> bytes;  // its size is the window's
    uint64_t start = 0;          // bytes [start, start + used) of the file as made so far
    uint32_t used = 0;
    uint64_t end = 0;            // the report's length, the window's bytes included
    bool dirty = false;          // the file does not hold them yet
  };
  void OpenWindow();
  bool FlushWindow();
  bool MoveWindow(uint64_t position);
  bool PutInWindow(const void* bytes, uint32_t count, uint64_t position);
  uint32_t WindowSize() const { return static_cast<uint32_t>(window_.bytes.size()); }

  // Before a change of the draft: the renaming that made it is durable.
  bool DraftNamed();

  Mode mode_;
  ReportFiles files_;
  DirectorySync draftNamed_;  // ReplaceOutput's renaming made durable
  Window window_;
  LedgerStatus outcome_ = LedgerStatus::Done;
};

// --- the balance table both reports print ---

// "Покупатель: " and the customer's 15 characters (27 characters, CP866).
std::string CustomerText(const uint8_t* customer15);
// "Даты от DD.MM.YYYY до DD.MM.YYYY" for the period (32 characters).
std::string PeriodText(const LedgerPeriod& period);
// A report's name and period, for the title of its printout and PDF:
// "<name>, Даты от DD.MM.YYYY до DD.MM.YYYY" (CP866; the name in UTF-8),
// with the customer's name between when given.
std::string ReportDocumentTitle(std::string_view nameUtf8, const LedgerPeriod& period,
                                const uint8_t* customer15 = nullptr);

// Where a report puts a balance: the byte positions of three lines (of which
// two may be one) and the columns on them.  Debit and Credit always stand in
// the turnover cells, from columns 20 and 39.
struct BalancePlaces {
  uint64_t LabelsLine;     // "Дебет " / "Кредит" for Opening and Closing
  uint64_t BalancesLine;   // |Opening| and |Closing|
  uint64_t TurnoversLine;  // Debit and Credit
  uint8_t OpeningLabelCol, ClosingLabelCol, OpeningCol, ClosingCol;
};

// "Дебет " for a balance of 0 or more, "Кредит" below (6 characters).
const std::string& BalanceLabel(Kopecks balance);
// A figure of the table: 17 characters, right-aligned, two decimals; 17
// stars for a value whose text does not fit.
std::string Figure(Kopecks value);
// The same for a floating-point figure (a balance that prints as 0.00
// counts as 0).
const std::string& BalanceLabel(double balance);
std::string Figure(double value);

// The head of the table: top border, the two heading rows, the separator.
// False once reported.
bool WriteBalanceHead(ReportRun& run);
// The two labels and the four figures into their places, over what the
// lines hold.  False once reported.
bool WriteBalance(ReportRun& run, const AccountFigures& balance, const BalancePlaces& places);

}  // namespace debitor
