// What every report shares beyond its lines (output/report_line.h): the
// report period and its check, the record of the report being made (its open
// files, its window over the report file, the screen it saved), the journal
// passes with their progress, the writing of report lines, the balance table
// both reports print, and the one way out.
//
// The rule of failures: the code that finds a failure reports it, once,
// through ReportFail (which first ends the report through AbortReport), and
// gives false; whoever calls a function that gave false only stops.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "journals/journal_record.h"
#include "ledger/receivables.h"
#include "output/report_line.h"

namespace debitor {

// A date with the year counted from 1900.
using ReportDate = LedgerDate;

extern ReportDate PeriodFrom;
extern ReportDate PeriodTo;

// Sets PeriodFrom and PeriodTo from the two DD.MM.YY fields of a report
// dialog; an empty or invalid date stands for 01.01.1990 / 31.12.2089.  False,
// after "Неверный диапазон дат !", when the period runs backwards.
bool CheckPeriod(const void* fromText8, const void* toText8);

// --- the report being made ---

struct ReportWorkFile {
  FileHandle Handle = kNoFile;
  std::string_view Name;  // for emptying it anew when cutting it fails
};

// The record of the report being made, owned by the frame: the functions
// below open the report's files into it, the report reads the handles from
// it, and AbortReport closes everything in it.
struct ReportFiles {
  FileHandle Sales = kNoFile;       // SELL1.BAS for reading; kNoFile when it is missing
  FileHandle Payments = kNoFile;    // SELL2.BAS for reading; kNoFile when it is missing
  FileHandle Dictionary = kNoFile;  // salesmen.dic for reading
  FileHandle Output = kNoFile;      // the report file, written through the window
  std::array<ReportWorkFile, 2> Work{};  // cut to 0 bytes before they are closed
  bool ScreenSaved = false;         // AbortReport puts the screen back only then

  bool AllClosed() const;
};
const ReportFiles& CurrentReport();

enum class ReportMessage : uint8_t {
  NoData,     // "Отсутствуют данные !"
  DiskError,  // "Ошибка чтения/записи на диск !"
};
// AbortReport, then the message; false.  A disk error first empties the
// report file, so a stopped report keeps no disk space.  No message when the
// program has been asked to end (it ends at its next look at the input).
bool ReportFail(ReportMessage message);
// ReportFail(DiskError).
bool ReportWriteError();

// Opens the two journals and the customers dictionary for reading.  A journal
// that is missing is left out; when both are, or the dictionary is:
// "Отсутствуют данные !".  An input that is there but cannot be read: the
// disk error.  False once reported.
bool OpenReportInputs();
// Creates the report file (an existing one is emptied; a file that is another
// name of a book or work file is refused) and opens the window over it.
// False once `onFailure` is reported.
bool CreateReportOutput(std::string_view name, ReportMessage onFailure);
// Creates work file number index (0 or 1).  False once the disk error is reported.
bool CreateReportWork(size_t index, std::string_view name);
// The screen saved and the progress window on, at 0 %.
void BeginReport();
// The last of the window into the report file, then AbortReport.  False once
// the disk error is reported.
bool FinishReport();
// Closes every file of the record (the work files cut to 0 first), drops
// what the window still holds, switches the progress window off and puts
// back the screen saved when the report started.
void AbortReport();
// When the program has been asked to end (a signal): AbortReport and true,
// so that the report stops at once, its work files emptied, with no
// message.  Every report loop calls it once per record or line (the journal
// passes through ReadJournal).
bool StopReportIfAsked();

// A report's call after its sales pass (1) and its payments pass (2).
using ReportPassHook = std::function<void(int pass)>;
// Set by tests to watch the progress there; an empty hook removes it.
void SetReportPassHook(ReportPassHook hook);
void ReportPassDone(int pass);

// --- the engine's view of the report ---

// PeriodFrom..PeriodTo.
LedgerPeriod ReportPeriod();
// The journals and the dictionary the report opened.
LedgerBooks ReportBooks();
// What the engine watches the report's passes with: the end request
// (StopReportIfAsked), the progress window's percentage, the pass hook.
LedgerWatch ReportWatch();
// Done: true.  The others end the report (once) and give false: no data
// and disk errors with their message, a stop without one (the stop asked for
// has ended the report already, and so has a writer whose write failed).
bool ReportStatus(LedgerStatus status);

// --- writing ---

// Appends the 80 bytes of ReportLine to the report file.  False once reported.
bool WriteReportLine();
// Appends `count` whole lines of 80 bytes each.  False once reported.
bool WriteReportLines(const uint8_t* lines, size_t count);
// Writes count bytes at a byte position of the report file.  False once reported.
bool WriteReportAt(const void* bytes, uint16_t count, uint64_t position);
// The report file's length as written so far (the window's bytes included).
uint64_t ReportLength();

// The two writes land in a window of the report file held in memory, of
// fixed size, which goes to the file in one write whenever a write falls
// outside it (and at FinishReport): a report that writes into lines it has
// written before costs a few large reads and writes, not one per line.  Its
// size in bytes is read when the report file is created (80 .. 65535);
// tests make it small so that every path of the window runs.
constexpr uint32_t kDefaultReportWindowBytes = 64000;  // 800 report lines
extern uint32_t ReportWindowBytes;

// The rule made from a framed row (top 0xC2/0xDA/0xBF, separator
// 0xC5/0xC3/0xB4, bottom 0xC1/0xC0/0xD9, boxes with 0xC4 junctions),
// appended.  False once reported.
bool WriteRuleLine(uint8_t junction, uint8_t left, uint8_t right);

// --- the balance table both reports print ---

// "Покупатель: " and the customer's 15 characters (27 characters, CP866).
std::string CustomerText(const uint8_t* customer15);
// "Даты от DD.MM.YYYY до DD.MM.YYYY" for PeriodFrom..PeriodTo (32 characters).
std::string PeriodText();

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
bool WriteBalanceHead();
// The two labels and the four figures into their places, over what the
// lines hold.  False once reported.
bool WriteBalance(const AccountFigures& balance, const BalancePlaces& places);

}  // namespace debitor
