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
struct Run {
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
  return WriteReportAt(edge.data(), static_cast<uint16_t>(edge.size()), at + 4 * kReportLineBytes + kCreditTextCol - 2);
}

// One movement of the customer: a block of its own or, for a payment, the
// credit cell of the sales block of the same rank.  False once reported.
bool PutMovement(const Movement& m, Run& run) {
  if (!run.full || !m.InPeriod) return true;
  if (m.Kind == MovementKind::Sale) {
    if (!AppendBlock(*m.Record, kDebitTextCol)) return false;
    run.salesEnd += kBlockBytes;
    return true;
  }
  if (run.paymentsEnd < run.salesEnd) {
    if (!MergePayment(*m.Record, run.paymentsEnd)) return false;
  } else if (!AppendBlock(*m.Record, kCreditTextCol)) {
    return false;
  }
  run.paymentsEnd += kBlockBytes;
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
  PlaceReportText(CustomerText(run.customer), 11);
  if (!WriteReportLine()) return false;
  ClearReportLine();
  PlaceReportText(PeriodText(), 11);
  if (!WriteReportLine()) return false;
  return WriteBalanceHead();
}

// Everything after the files are open and created.  False once the operator
// has been told why.
bool Build(Run& run) {
  BeginReport();
  ClearReportLine();
  if (!WriteHeader(run)) return false;

  LedgerStatus status = CustomerMovements(ReportBooks(), ReportPeriod(), run.customer, ReportWatch(),
                                          [&](const Movement& m) { return PutMovement(m, run); }, run.balance);
  if (!ReportStatus(status)) return false;

  // Nothing to show; the unfinished file is not shown.
  if (run.balance.Empty()) return ReportFail(ReportMessage::NoData);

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

  // The balances on lines 8 and 9, whatever those lines are (the totals rows
  // of a short report, the first block of a full one); the turnovers on the
  // first totals row.
  const BalancePlaces places{8 * kReportLineBytes, 9 * kReportLineBytes, end, 8, 62, 1, 59};
  return WriteBalance(run.balance, places) && FinishReport();
}

}  // namespace

bool MakeCustomerReport(const uint8_t* customer15, CustomerReportKind kind) {
  if (!OpenReportInputs() || !CreateReportOutput(kReportFile, ReportMessage::NoData)) return false;
  Run run;
  run.customer = customer15;
  run.full = kind == CustomerReportKind::Full;
  return Build(run);
}

}  // namespace debitor
