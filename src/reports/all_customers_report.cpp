// The all-customers report: a writer over the receivables engine's
// customer rows (ledger/receivables.h), which sums the journals into the
// work files MAS.DAT and MASX.DAT; this file lays the rows out in
// ALL_SELL.TXT, eight lines a customer shown, then the totals box.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/cp866.h"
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
// A batch goes through three hands: filled with rows by the giving thread,
// made into text by a helper, written by the giving thread, which then
// fills it again.  The bytes are those of the blocks one after another,
// whatever thread made which.
class BlockWriter {
 public:
  BlockWriter(ReportRun& run, const BlockLayout& layout) : run_(run), layout_(layout) {
    unsigned cores = std::thread::hardware_concurrency();
    size_t helpers = cores > 1 ? std::min<size_t>(cores - 1, kMaxHelpers) : 1;
    // Their memory is taken whole at once: the same whatever the number of
    // customers.
    batches_.resize(helpers + 2);
    for (Batch& b : batches_) {
      b.rows.resize(kBatchRows);
      b.text.resize(kBatchRows * BlockLayout::kBytes);
    }
    // A thread that cannot be had leaves its share to the others, or to the
    // giving thread when none could.
    try {
      for (size_t i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
    }
  }
  ~BlockWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    work_.notify_all();
    for (std::thread& t : helpers_) t.join();
  }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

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
    // The batches after the one being filled, in the ring's order, are
    // the ones given to the helpers, oldest first.
    for (size_t i = 1; i < batches_.size(); ++i) {
      filling_ = (filling_ + 1) % batches_.size();
      if (!WriteNext()) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kMaxHelpers = 8;
  static constexpr size_t kBatchRows = 512;  // 320 KiB of text
  struct Row {
    uint8_t name[kDictionaryEntrySize];
    bool inDictionary;
    AccountFigures figures;
  };
  struct Batch {
    enum State : uint8_t { Filling, Waiting, Making, Made } state = Filling;
    std::vector<Row> rows;  // kBatchRows of them, the first `used` filled
    size_t used = 0;
    std::vector<uint8_t> text;
    size_t bytes = 0;  // of text, once made
  };

  // The batch being filled to the helpers; then the next one in the ring
  // (the oldest given to them, or one not used yet) is written once made,
  // and filled from then on.
  bool Pass() {
    if (helpers_.empty()) {
      Make(batches_[filling_]);
      batches_[filling_].state = Batch::Made;
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_[filling_].state = Batch::Waiting;
      queue_.push_back(filling_);
    }
    work_.notify_one();
    filling_ = (filling_ + 1) % batches_.size();
    return WriteNext();
  }
  // The batch at `filling_`, when it was given to the helpers: makes its
  // blocks itself when no helper has taken it yet (a helper the machine
  // keeps waiting holds nothing up), else waits until they are made; writes
  // them and empties it.
  bool WriteNext() {
    Batch& b = batches_[filling_];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (b.state == Batch::Filling) return true;
      if (b.state == Batch::Waiting) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), filling_));
        b.state = Batch::Making;
        lock.unlock();
        Make(b);
        lock.lock();
        b.state = Batch::Made;
      }
      made_.wait(lock, [&] { return b.state == Batch::Made; });
      b.state = Batch::Filling;
    }
    b.used = 0;
    return run_.WriteBytes(b.text.data(), b.bytes);
  }
  void Help() {
    for (;;) {
      size_t at;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return quit_ || !queue_.empty(); });
        if (quit_) return;
        at = queue_.front();
        queue_.pop_front();
        batches_[at].state = Batch::Making;
      }
      Make(batches_[at]);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        batches_[at].state = Batch::Made;
      }
      made_.notify_all();
    }
  }
  void Make(Batch& b) const {
    b.bytes = 0;
    for (size_t i = 0; i < b.used; ++i) {
      const Row& r = b.rows[i];
      layout_.Make(b.text.data() + b.bytes, r.name, r.inDictionary, r.figures);
      b.bytes += BlockLayout::kBytes;
    }
  }

  ReportRun& run_;
  const BlockLayout& layout_;
  std::vector<Batch> batches_;
  size_t filling_ = 0;  // the batch the rows go into
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable work_, made_;
  std::deque<size_t> queue_;  // batches waiting for a helper, oldest first
  bool quit_ = false;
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
