// The report proper: the header, one pass over each journal, the closing
// lines and the figures written into their places.
//
// In a full report every sale of the period appends a block of five lines
// with its texts in the debit cell.  The payments pass then writes each
// payment into the block already there beside the sale of the same rank, by
// positioned writes, or appends a block of its own once the sales have run
// out, so that no second file is needed and nothing is held in memory.  The
// writes go through the frame's window over the report file: the payments
// pass walks the sales blocks in file order, so each part of the file is
// read and written back once.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "dictionaries/dictionary_descriptor.h"
#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "journals/journal_record.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

ReportPassHook& PassHook() {
  static ReportPassHook hook;
  return hook;
}

constexpr const char* kReportFile = "SELL_REP.TXT";
constexpr uint64_t kHeaderEnd = 8 * kReportLineBytes;  // the first byte after the eight header lines
constexpr uint64_t kBlockBytes = 5 * kReportLineBytes;
constexpr int kDebitTextCol = 21;
constexpr int kCreditTextCol = 40;
// The balances stand on lines 8 and 9, whatever those lines are.
constexpr uint64_t kOpeningLabelAt = 8 * kReportLineBytes + 8;
constexpr uint64_t kClosingLabelAt = 8 * kReportLineBytes + 62;
constexpr uint64_t kOpeningAt = 9 * kReportLineBytes + 1;
constexpr uint64_t kClosingAt = 9 * kReportLineBytes + 59;
// The turnovers stand on the first totals row, the line at End.
constexpr uint64_t kDebitAfterEnd = 20;
constexpr uint64_t kCreditAfterEnd = 39;
// A payment written into a sales block closes the credit cell on the fifth
// line: the junction on the cell's left rule, the edge, the right piece.
const std::string& MergedEdge() {
  static const std::string edge = Cp("┼──────────────────┤");
  return edge;
}
// The fifth line of a block of its own: the cell's lower edge.
const std::string& CellEdge() {
  static const std::string edge = Cp("├──────────────────┤");
  return edge;
}

// The state of one report while it is built.
struct Run {
  const uint8_t* customer = nullptr;  // 15 bytes, compared byte for byte
  bool full = false;
  double processed = 0;
  double total = 0;
  uint8_t percent = 0;
  double opening = 0, debit = 0, credit = 0;
  uint64_t salesEnd = kHeaderEnd;
  uint64_t paymentsEnd = kHeaderEnd;
};

// The texts of a record in the order of a block's lines.
struct BlockTexts {
  std::string_view line[4];
};

BlockTexts TextsOf(const JournalRecord& r) {
  return {{{r.Date, sizeof r.Date}, {r.DocNumber, sizeof r.DocNumber}, {r.Amount, sizeof r.Amount},
           {r.Item, sizeof r.Item}}};
}

// A block of five framed rows, the texts in the cell whose text starts at
// column, the fifth line closing the cell.  False after ReportWriteError.
bool AppendBlock(const JournalRecord& record, int column) {
  BlockTexts texts = TextsOf(record);
  for (std::string_view text : texts.line) {
    FrameReportRow();
    PlaceReportText(text, column);
    if (!WriteReportLine()) return false;
  }
  FrameReportRow();
  PlaceReportText(CellEdge(), column - 2);
  return WriteReportLine();
}

// The payment's texts into the credit cell of the sales block at byte at.
bool MergePayment(const JournalRecord& record, uint64_t at) {
  BlockTexts texts = TextsOf(record);
  for (uint64_t i = 0; i < 4; ++i) {
    std::string_view text = texts.line[i];
    if (!WriteReportAt(text.data(), static_cast<uint16_t>(text.size()), at + i * kReportLineBytes + kCreditTextCol))
      return false;
  }
  const std::string& edge = MergedEdge();
  if (!WriteReportAt(edge.data(), static_cast<uint16_t>(edge.size()), at + 4 * kReportLineBytes + kCreditTextCol - 2))
    return false;
  return true;
}

bool Before(const ReportDate& a, uint16_t year, uint16_t month, uint16_t day) {
  return !CompareDates(a.Year, a.Month, a.Day, year, month, day);
}

// One journal pass.  A journal that ends before its size says (a read that
// failed) stops the report like a failed write.  False after ReportWriteError.
bool JournalPass(FileHandle journal, bool sales, Run& run, SequentialReader& reader) {
  uint64_t expected = FileSize(journal) / kJournalRecordSize;
  uint64_t read = 0;
  reader.Start(journal, 0);
  JournalRecord record;
  while (reader.Read(&record, kJournalRecordSize)) {
    ++read;
    run.processed += 1;
    double percent = std::trunc(100.0 * run.processed / run.total);
    uint8_t shown = static_cast<uint8_t>(percent > 255 ? 255 : percent);
    if (shown != run.percent) ProgressPercent.store(run.percent = shown);
    if (std::memcmp(record.Customer, run.customer, sizeof record.Customer) != 0) continue;
    ParseDate(record.Date);
    uint16_t year = DateYear, month = DateMonth, day = DateDay;
    if (!CompareDates(year, month, day, PeriodTo.Year, PeriodTo.Month, PeriodTo.Day)) continue;
    double amount = ParseAmount(record.Amount, sizeof record.Amount);
    if (Before(PeriodFrom, year, month, day)) {
      run.opening += sales ? amount : -amount;
      continue;
    }
    if (sales) {
      run.debit += amount;
      if (!run.full) continue;
      if (!AppendBlock(record, kDebitTextCol)) return false;
      run.salesEnd += kBlockBytes;
    } else {
      run.credit += amount;
      if (!run.full) continue;
      if (run.paymentsEnd < run.salesEnd) {
        if (!MergePayment(record, run.paymentsEnd)) return false;
      } else if (!AppendBlock(record, kCreditTextCol)) {
        return false;
      }
      run.paymentsEnd += kBlockBytes;
    }
  }
  if (read < expected) {
    ReportWriteError();
    return false;
  }
  return true;
}

bool WriteHeader(const Run& run) {
  static const std::string shortTitle = Cp("Краткий отчет по покупателю");
  static const std::string fullTitle = Cp("Полный отчет по покупателю");
  ClearReportLine();
  PlaceReportText(run.full ? fullTitle : shortTitle, 24);
  if (!WriteReportLine()) return false;
  ClearReportLine();
  if (!WriteReportLine()) return false;
  ClearReportLine();
  std::string customer = CustomerCaption();
  customer.append(reinterpret_cast<const char*>(run.customer), kDictionaryEntrySize);
  PlaceReportText(customer, 11);
  if (!WriteReportLine()) return false;
  ClearReportLine();
  PlaceReportText(PeriodText(), 11);
  if (!WriteReportLine()) return false;
  return WriteBalanceHead();
}

bool WriteFigure(std::string_view text, uint64_t at) {
  return WriteReportAt(text.data(), static_cast<uint16_t>(text.size()), at);
}

// Everything after the files are open and created.  False once the operator
// has been told why.
bool Build(Run& run, bool salesOpen, bool paymentsOpen) {
  SaveScreen();
  ReportScreenSaved = true;
  ProgressPercent.store(0);
  SetProgressEnabled(1);
  ClearReportLine();
  if (!WriteHeader(run)) return false;

  if (salesOpen) run.total += static_cast<double>(FileSize(ReportSalesHandle));
  if (paymentsOpen) run.total += static_cast<double>(FileSize(ReportPaymentsHandle));
  run.total /= kJournalRecordSize;

  SequentialReader reader;
  if (salesOpen && !JournalPass(ReportSalesHandle, true, run, reader)) return false;
  if (PassHook()) PassHook()(1);
  if (paymentsOpen && !JournalPass(ReportPaymentsHandle, false, run, reader)) return false;
  if (PassHook()) PassHook()(2);

  double closing = run.opening + run.debit - run.credit;
  if (std::fabs(closing) < 0.01 && std::fabs(run.debit) < 0.01 && std::fabs(run.credit) < 0.01) {
    AbortReport();
    ShowMessage(Cp("Отсутствуют данные !"));
    return false;
  }

  // The last line so far becomes a full separator: the last block's closing
  // line in a full report with details, else the header's own separator.
  uint64_t end = std::max(run.salesEnd, run.paymentsEnd);
  FrameReportRow();
  MakeRuleLine(ReportLine, 0xC5, 0xC3, 0xB4);
  if (!WriteReportAt(ReportLine.Data(), kReportLineBytes, end - kReportLineBytes)) return false;
  for (int row = 0; row < 2; ++row) {
    FrameReportRow();
    if (!WriteReportLine()) return false;
  }
  if (!WriteRuleLine(0xC1, 0xC0, 0xD9)) return false;

  if (!WriteFigure(BalanceLabel(run.opening), kOpeningLabelAt) || !WriteFigure(Figure(run.debit), end + kDebitAfterEnd) ||
      !WriteFigure(Figure(run.credit), end + kCreditAfterEnd) || !WriteFigure(BalanceLabel(closing), kClosingLabelAt) ||
      !WriteFigure(Figure(std::fabs(run.opening)), kOpeningAt) || !WriteFigure(Figure(std::fabs(closing)), kClosingAt) ||
      !FlushReportWindow())
    return false;
  AbortReport();
  return true;
}

}  // namespace

bool MakeCustomerReport(const uint8_t* customer15, CustomerReportKind kind) {
  bool unreadable = false;
  bool salesOpen = OpenReportInput(ReportSalesHandle, SalesJournal().FileName, unreadable);
  bool paymentsOpen = OpenReportInput(ReportPaymentsHandle, PaymentsJournal().FileName, unreadable);
  // The customers dictionary is only opened, never read: without it there
  // is no report.
  bool dictionaryOpen = OpenReportInput(ReportDictionaryHandle, CustomersDictionary().FileName, unreadable);
  if (unreadable) {
    ReportWriteError();
    return false;
  }
  if ((!salesOpen && !paymentsOpen) || !dictionaryOpen || !FileCreateOutput(ReportHandle, kReportFile)) {
    AbortReport();
    ShowMessage(Cp("Отсутствуют данные !"));
    return false;
  }
  OpenReportWindow();
  Run run;
  run.customer = customer15;
  run.full = kind == CustomerReportKind::Full;
  return Build(run, salesOpen, paymentsOpen);
}

void SetCustomerReportPassHook(ReportPassHook hook) { PassHook() = std::move(hook); }

}  // namespace debitor
