// The all-customers report: a writer over the receivables engine's
// customer rows (ledger/receivables.h), which sums the journals into the
// work files MAS.DAT and MASX.DAT; this file lays the rows out in
// ALL_SELL.TXT, eight lines a customer shown, then the totals box.
#include <cstdint>
#include <string>

#include "common/cp866.h"
#include "files/file_services.h"
#include "ledger/receivables.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr const char* kWorkFile = "MAS.DAT";
constexpr const char* kWorkNamesFile = "MASX.DAT";
constexpr const char* kReportFile = "ALL_SELL.TXT";
constexpr size_t kSlotsWork = 0;  // MAS.DAT in the report's record
constexpr size_t kNamesWork = 1;  // MASX.DAT

// The six totals over every customer, printed or not.
struct Totals {
  Kopecks OpeningDebit = 0, OpeningCredit = 0, Debit = 0, Credit = 0, ClosingDebit = 0, ClosingCredit = 0;

  void Add(const AccountFigures& f) {
    Kopecks closing = f.Closing();
    if (f.Opening >= 0)
      OpeningDebit = AddKopecks(OpeningDebit, f.Opening);
    else
      OpeningCredit = AddKopecks(OpeningCredit, AddKopecks(0, -f.Opening));
    if (closing >= 0)
      ClosingDebit = AddKopecks(ClosingDebit, closing);
    else
      ClosingCredit = AddKopecks(ClosingCredit, AddKopecks(0, -closing));
    Debit = AddKopecks(Debit, f.Debit);
    Credit = AddKopecks(Credit, f.Credit);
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
// table with the figures in its two rows.
bool WriteBlock(const uint8_t* name, bool inDictionary, const AccountFigures& balance) {
  ClearReportLine();
  PlaceReportText(CustomerText(name), 1);
  if (!inDictionary) PlaceReportText(Text(kMark), 28);
  PlaceReportText(PeriodText(), 42);
  if (!WriteReportLine() || !WriteBalanceHead()) return false;
  uint64_t rows = ReportLength();
  for (int row = 0; row < 2; ++row) {
    FrameReportRow();
    if (!WriteReportLine()) return false;
  }
  if (!WriteRuleLine(0xC1, 0xC0, 0xD9)) return false;
  return WriteBalance(balance, {rows, rows + kReportLineBytes, rows, 3, 61, 1, 58});
}

bool WriteTotals(const Totals& t) {
  ClearReportLine();
  if (!WriteReportLine()) return false;
  if (!WriteRuleLine(0xC4, 0xDA, 0xBF)) return false;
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
    ClearReportLine();
    ReportLine[1] = 0xB3;
    ReportLine[kReportWidth] = 0xB3;
    PlaceReportText(Text(row.text), row.column);
    if (row.figure) PlaceReportText(Figure(*row.figure), 42);
    if (!WriteReportLine()) return false;
  }
  return WriteRuleLine(0xC4, 0xC0, 0xD9);
}

// Everything after the files are open and created.  False once a failure
// is reported.
bool Build() {
  BeginReport();
  const ReportFiles& files = CurrentReport();
  LedgerWork work{files.Work[kSlotsWork].Handle, files.Work[kNamesWork].Handle};
  CustomerBalances customers(ReportBooks(), ReportPeriod(), work, ReportWatch());
  if (!ReportStatus(customers.Prepare())) return false;

  ClearReportLine();
  PlaceReportText(Text(kTitle), 24);
  if (!WriteReportLine()) return false;
  ClearReportLine();
  if (!WriteReportLine()) return false;

  if (!ReportStatus(customers.Sum())) return false;
  Totals totals;
  LedgerStatus status = customers.ForEach([&](const CustomerRow& row) {
    totals.Add(row.Figures);
    return row.Figures.Empty() || WriteBlock(row.Name, row.InDictionary, row.Figures);
  });
  return ReportStatus(status) && WriteTotals(totals) && FinishReport();
}

}  // namespace

bool MakeAllCustomersReport() {
  return OpenReportInputs() && CreateReportWork(kSlotsWork, kWorkFile) && CreateReportWork(kNamesWork, kWorkNamesFile) &&
         CreateReportOutput(kReportFile, ReportMessage::DiskError) && Build();
}

}  // namespace debitor
