// The report proper, a writer over the receivables engine's movements of
// one customer (ledger/receivables.h): the header, the detail blocks as the
// movements come (the sales, then the payments), the closing lines and the
// figures written into their places.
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
#include <cstring>
#include <string>
#include <string_view>

#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "ledger/receivables.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr const char* kReportFile = "SELL_REP.TXT";
constexpr uint64_t kHeaderEnd = 8 * kReportLineBytes;  // the first byte after the eight header lines
constexpr uint64_t kBlockBytes = 5 * kReportLineBytes;
constexpr int kDebitTextCol = 21;
constexpr int kCreditTextCol = 40;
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
struct Making {
  const uint8_t* customer = nullptr;  // 15 bytes, compared byte for byte
  bool full = false;
  AccountFigures balance;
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
// column, the fifth line closing the cell.  False once reported.
bool AppendBlock(ReportRun& run, const JournalRecord& record, int column) {
  BlockTexts texts = TextsOf(record);
  for (std::string_view text : texts.line) {
    FrameReportRow(run.Line);
    PlaceReportText(run.Line, text, column);
    if (!run.WriteLine()) return false;
  }
  FrameReportRow(run.Line);
  PlaceReportText(run.Line, CellEdge(), column - 2);
  return run.WriteLine();
}

// The payment's texts into the credit cell of the sales block at byte at.
bool MergePayment(ReportRun& run, const JournalRecord& record, uint64_t at) {
  BlockTexts texts = TextsOf(record);
  for (uint64_t i = 0; i < 4; ++i) {
    std::string_view text = texts.line[i];
    if (!run.WriteAt(text.data(), static_cast<uint16_t>(text.size()), at + i * kReportLineBytes + kCreditTextCol))
      return false;
  }
  const std::string& edge = MergedEdge();
  return run.WriteAt(edge.data(), static_cast<uint16_t>(edge.size()), at + 4 * kReportLineBytes + kCreditTextCol - 2);
}

// One movement of the customer: a block of its own or, for a payment, the
// credit cell of the sales block of the same rank.  False once reported.
bool PutMovement(ReportRun& run, const Movement& m, Making& making) {
  if (!making.full || !m.InPeriod) return true;
  if (m.Kind == MovementKind::Sale) {
    if (!AppendBlock(run, *m.Record, kDebitTextCol)) return false;
    making.salesEnd += kBlockBytes;
    return true;
  }
  if (making.paymentsEnd < making.salesEnd) {
    if (!MergePayment(run, *m.Record, making.paymentsEnd)) return false;
  } else if (!AppendBlock(run, *m.Record, kCreditTextCol)) {
    return false;
  }
  making.paymentsEnd += kBlockBytes;
  return true;
}

bool WriteHeader(ReportRun& run, const Making& making) {
  static const std::string shortTitle = Cp("Краткий отчет по покупателю");
  static const std::string fullTitle = Cp("Полный отчет по покупателю");
  PString& line = run.Line;
  ClearReportLine(line);
  PlaceReportText(line, making.full ? fullTitle : shortTitle, 24);
  if (!run.WriteLine()) return false;
  ClearReportLine(line);
  if (!run.WriteLine()) return false;
  ClearReportLine(line);
  PlaceReportText(line, CustomerText(making.customer), 11);
  if (!run.WriteLine()) return false;
  ClearReportLine(line);
  PlaceReportText(line, PeriodText(run.Period), 11);
  if (!run.WriteLine()) return false;
  return WriteBalanceHead(run);
}

// Everything after the files are open and created.  False once the operator
// has been told why.
bool Build(ReportRun& run, Making& making) {
  run.Begin();
  if (!WriteHeader(run, making)) return false;

  LedgerStatus status = CustomerMovements(
      run.Books(), run.Period, making.customer, run.Watch(),
      [&](const Movement& m) { return PutMovement(run, m, making); }, making.balance);
  if (!run.Status(status)) return false;

  // Nothing to show; the unfinished file is not shown.
  if (making.balance.Empty()) return run.Fail(ReportMessage::NoData);

  // The last line so far becomes a full separator: the last block's closing
  // line in a full report with details, else the header's own separator.
  uint64_t end = std::max(making.salesEnd, making.paymentsEnd);
  FrameReportRow(run.Line);
  MakeRuleLine(run.Line, 0xC5, 0xC3, 0xB4);
  if (!run.WriteAt(run.Line.Data(), kReportLineBytes, end - kReportLineBytes)) return false;
  for (int row = 0; row < 2; ++row) {
    FrameReportRow(run.Line);
    if (!run.WriteLine()) return false;
  }
  if (!run.WriteRule(0xC1, 0xC0, 0xD9)) return false;

  // The balances on lines 8 and 9, whatever those lines are (the totals rows
  // of a short report, the first block of a full one); the turnovers on the
  // first totals row.
  const BalancePlaces places{8 * kReportLineBytes, 9 * kReportLineBytes, end, 8, 62, 1, 59};
  return WriteBalance(run, making.balance, places) && run.Finish();
}

Making MakingFor(const uint8_t* customer15, CustomerReportKind kind) {
  Making making;
  making.customer = customer15;
  making.full = kind == CustomerReportKind::Full;
  return making;
}

}  // namespace

bool MakeCustomerReport(ReportRun& run, const uint8_t* customer15, CustomerReportKind kind) {
  if (!run.OpenInputs() || !run.CreateOutput(kReportFile, ReportMessage::NoData)) return false;
  Making making = MakingFor(customer15, kind);
  return Build(run, making);
}

LedgerStatus WriteCustomerText(ReportRun& run, const LedgerBooks& books, const uint8_t* customer15,
                               CustomerReportKind kind, FileHandle output) {
  run.UseOutput(output);
  if (run.UseInputs(books)) {
    Making making = MakingFor(customer15, kind);
    Build(run, making);
  }
  return run.Outcome();
}

}  // namespace debitor
