// The all-customers report: a writer over the receivables engine's
// customer rows (ledger/receivables.h), which sums the journals into the
// work files MAS.DAT and MASX.DAT; this file lays the rows out in
// ALL_SELL.TXT, eight lines a customer shown, then the totals box.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "common/crew.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "ledger/receivables.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr const char* kWorkFile = "MAS.DAT";
constexpr const char* kWorkNamesFile = "MASX.DAT";
constexpr const char* kReportFile = "ALL_SELL.TXT";
constexpr const char* kReportDraft = "ALL_SELL.NEW";  // ALL_SELL.TXT while it is written
constexpr size_t kSlotsWork = 0;  // MAS.DAT in the report's record
constexpr size_t kNamesWork = 1;  // MASX.DAT

// The six totals over every customer, printed or not.
struct Totals {
  Kopecks OpeningDebit = 0, OpeningCredit = 0, Debit = 0, Credit = 0, ClosingDebit = 0, ClosingCredit = 0;

  // The figures and their closing balance (f.Closing()).
  void Add(const AccountFigures& f, Kopecks closing) {
    // A debit balance goes to the debit total, a credit one (its size) to
    // the credit total: both totals get a sum of 0 or more, which cannot
    // change what they come to, so no branch on the balance's sign is
    // taken (a million customers' signs are not to be foreseen).
    OpeningDebit = AddUp(OpeningDebit, f.Opening > 0 ? f.Opening : 0);
    OpeningCredit = AddUp(OpeningCredit, f.Opening < 0 ? KopecksSize(f.Opening) : 0);
    ClosingDebit = AddUp(ClosingDebit, closing > 0 ? closing : 0);
    ClosingCredit = AddUp(ClosingCredit, closing < 0 ? KopecksSize(closing) : 0);
    Debit = AddKopecks(Debit, f.Debit);
    Credit = AddKopecks(Credit, f.Credit);
  }
  // AddKopecks for a total and a sum that are both 0 or more.
  static Kopecks AddUp(Kopecks total, Kopecks sum) {
    const Kopecks both = total + sum;  // each at most the bound: no overflow
    return both < kKopecksOutOfRange ? both : kKopecksOutOfRange;
  }
};

const std::string& Text(int which) {
  static const std::string texts[] = {
      Cp("Полный отчет по покупателям"),
      Cp(kNotInDictionaryMark),
      Cp("Всего:"),
      Cp("Сальдо на начало периода"),
      Cp("по дебету:"),
      Cp("по кредиту:"),
      Cp("Отпущено за период"),
      Cp("Оплачено за период"),
      Cp("Сальдо на конец периода"),
  };
  return texts[which];
}
enum { kTitle, kMark, kAll, kOpeningHead, kByDebit, kByCredit, kSold, kPaid, kClosingHead };

// A customer's block: the line with his name and the period, the balance
// table with the figures in its two rows.  Made once per report from the
// frame's pieces with the places of the name and the figures left open;
// each customer's block is a copy with those filled in.
class BlockLayout {
 public:
  static constexpr size_t kLines = 8;

  explicit BlockLayout(const LedgerPeriod& period) {
    PString line;
    auto keep = [&](size_t at) { std::memcpy(&lines_[at * kReportLineBytes], line.Data(), kReportLineBytes); };
    ClearReportLine(line);
    PlaceReportText(line, CustomerText(reinterpret_cast<const uint8_t*>("               ")), 1);
    PlaceReportText(line, PeriodText(period), 42);
    keep(0);
    ClearReportLine(line);
    PlaceReportText(line, Text(kMark), 28);
    std::memcpy(mark_, line.Data() + 28, sizeof mark_);
    auto rule = [&](size_t at, uint8_t junction, uint8_t left, uint8_t right) {
      FrameReportRow(line);
      MakeRuleLine(line, junction, left, right);
      keep(at);
    };
    rule(1, 0xC2, 0xDA, 0xBF);
    static const std::string head1 = Cp("Сальдо на        │ Обороты по       │ Обороты по       │ Сальдо  на");
    static const std::string head2 = Cp("начало периода   │ дебету(отпущено) │ кредиту(оплачено)│ конец периода");
    FrameReportRow(line);
    PlaceReportText(line, head1, 2);
    keep(2);
    FrameReportRow(line);
    PlaceReportText(line, head2, 2);
    keep(3);
    rule(4, 0xC5, 0xC3, 0xB4);
    FrameReportRow(line);
    keep(5);
    keep(6);
    rule(7, 0xC1, 0xC0, 0xD9);
  }

  static constexpr size_t kBytes = kLines * kReportLineBytes;

  // The block of one customer into `block` (kBytes).  Reads only what the
  // constructor made: any number of threads may make blocks at once.
  void Make(uint8_t* block, const uint8_t* name, bool inDictionary, const AccountFigures& f) const {
    std::memcpy(block, lines_, kBytes);
    std::memcpy(block + kNameCol, name, kDictionaryEntrySize);
    if (!inDictionary) std::memcpy(block + kMarkCol, mark_, sizeof mark_);
    char* figures = reinterpret_cast<char*>(block + 5 * kReportLineBytes);
    char* balances = figures + kReportLineBytes;
    Kopecks closing = f.Closing();
    std::memcpy(figures + 3, BalanceLabel(f.Opening).data(), 6);
    PutKopecks(f.Debit, figures + 20);
    PutKopecks(f.Credit, figures + 39);
    std::memcpy(figures + 61, BalanceLabel(closing).data(), 6);
    PutKopecks(KopecksSize(f.Opening), balances + 1);
    PutKopecks(KopecksSize(closing), balances + 58);
  }

 private:
  static constexpr size_t kNameCol = 13;  // after "Покупатель: " from column 1
  static constexpr size_t kMarkCol = 28;
  uint8_t lines_[kLines * kReportLineBytes];
  uint8_t mark_[13];  // "(вне словаря)"
};

// The customers' blocks, made on helper threads a batch of customers at a
// time and written in order by the thread that gives the rows (the one
// thread that touches the report file): a report of a million customers is
// some 300 MB of text, whose making would otherwise wait for each write.
// Two batches take turns: while the crew makes one full of rows into text,
// the one made before it is written and then filled again.  The bytes are
// those of the blocks one after another, whatever thread made which.
class BlockWriter {
 public:
  BlockWriter(ReportRun& run, const BlockLayout& layout) : run_(run), layout_(layout) {
    // Their memory is taken whole at once: the same whatever the number of
    // customers.
    for (Batch& b : batches_) {
      b.rows.resize(kBatchRows);
      b.text.resize(kBatchRows * BlockLayout::kBytes);
    }
  }

  // One customer shown.  False once a write has failed (reported).
  bool Put(const CustomerRow& row) {
    Batch& b = batches_[filling_];
    Row& r = b.rows[b.used++];
    std::memcpy(r.name, row.Name, kDictionaryEntrySize);
    r.inDictionary = row.InDictionary;
    r.figures = row.Figures;
    return b.used < kBatchRows || Pass();
  }
  // The blocks not written yet.  False once a write has failed.
  bool Finish() {
    if (batches_[filling_].used > 0 && !Pass()) return false;
    crew_.Wait();
    return Write(batches_[1 - filling_]);
  }

 private:
  static constexpr size_t kMaxHelpers = 8;
  static constexpr size_t kBatchRows = 2048;  // 1.25 MiB of text
  struct Row {
    uint8_t name[kDictionaryEntrySize];
    bool inDictionary;
    AccountFigures figures;
  };
  struct Batch {
    std::vector<Row> rows;  // kBatchRows of them, the first `used` filled
    size_t used = 0;
    std::vector<uint8_t> text;
  };

  // The full batch to the crew; the one given before it, made once the
  // crew is done with it, written meanwhile and filled from then on.
  bool Pass() {
    crew_.Wait();
    const size_t full = filling_;
    crew_.Start([this, full](size_t part, size_t parts) { Make(batches_[full], part, parts); });
    filling_ = 1 - full;
    return Write(batches_[filling_]);
  }
  bool Write(Batch& b) {
    const size_t bytes = b.used * BlockLayout::kBytes;
    b.used = 0;
    return bytes == 0 || run_.WriteBytes(b.text.data(), bytes);
  }
  // Share `part` of `parts` of the batch's blocks.
  void Make(Batch& b, size_t part, size_t parts) const {
    for (size_t i = b.used * part / parts, end = b.used * (part + 1) / parts; i < end; ++i) {
      const Row& r = b.rows[i];
      layout_.Make(b.text.data() + i * BlockLayout::kBytes, r.name, r.inDictionary, r.figures);
    }
  }

  ReportRun& run_;
  const BlockLayout& layout_;
  Batch batches_[2];
  size_t filling_ = 0;  // the batch the rows go into
  Crew crew_{kMaxHelpers};  // last: its threads end before the batches go
};

bool WriteTotals(ReportRun& run, const Totals& t) {
  PString& line = run.Line;
  ClearReportLine(line);
  if (!run.WriteLine()) return false;
  if (!run.WriteRule(0xC4, 0xDA, 0xBF)) return false;
  struct Row {
    int text;
    int column;
    const Kopecks* figure;
  };
  const Row rows[] = {
      {kAll, 8, nullptr},          {kOpeningHead, 16, nullptr},  {kByDebit, 28, &t.OpeningDebit},
      {kByCredit, 28, &t.OpeningCredit}, {kSold, 16, &t.Debit},  {kPaid, 16, &t.Credit},
      {kClosingHead, 16, nullptr}, {kByDebit, 28, &t.ClosingDebit}, {kByCredit, 28, &t.ClosingCredit},
  };
  for (const Row& row : rows) {
    ClearReportLine(line);
    line[1] = 0xB3;
    line[kReportWidth] = 0xB3;
    PlaceReportText(line, Text(row.text), row.column);
    if (row.figure) PlaceReportText(line, Figure(*row.figure), 42);
    if (!run.WriteLine()) return false;
  }
  return run.WriteRule(0xC4, 0xC0, 0xD9);
}

// Everything after the files are open and created.  False once a failure
// is reported.
bool Build(ReportRun& run) {
  run.Begin();
  CustomerBalances customers(run.Books(), run.Period, run.Work(), run.Watch());
  if (!run.Status(customers.Prepare())) return false;

  ClearReportLine(run.Line);
  PlaceReportText(run.Line, Text(kTitle), 24);
  if (!run.WriteLine()) return false;
  ClearReportLine(run.Line);
  if (!run.WriteLine()) return false;

  if (!run.Status(customers.Sum())) return false;
  Totals totals;
  BlockLayout layout(run.Period);
  BlockWriter blocks(run, layout);
  LedgerStatus status = customers.ForEachRun([&](const CustomerRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const AccountFigures& f = rows[i].Figures;
      const Kopecks closing = f.Closing();
      totals.Add(f, closing);
      // (AccountFigures::Empty, its closing balance reckoned once.)
      if ((closing != 0 || f.Debit != 0 || f.Credit != 0) && !blocks.Put(rows[i])) return false;
    }
    return true;
  });
  return run.Status(status) && blocks.Finish() && WriteTotals(run, totals) && run.Finish();
}

}  // namespace

bool MakeAllCustomersReport(ReportRun& run) {
  return run.OpenInputs() && run.CreateWork(kSlotsWork, kWorkFile) && run.CreateWork(kNamesWork, kWorkNamesFile) &&
         run.ReplaceOutput(kReportFile, kReportDraft, ReportMessage::DiskError) && Build(run);
}

LedgerStatus WriteAllCustomersText(ReportRun& run, const LedgerBooks& books, FileHandle output) {
  run.UseOutput(output);
  if (run.UseInputs(books) && run.CreatePrivateWork()) Build(run);
  return run.Outcome();
}

}  // namespace debitor
