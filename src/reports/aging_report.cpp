// The aged-receivables report: a writer over the engine's aging rows.
//
// Every line is a report line (78 characters and CR LF), in a box with "│"
// at columns 0 and 77.  A customer takes two lines (more with over six
// buckets): his name, balance and advance; then the open amount of each
// bucket, 12 places each from column 4.  The overdue view lists one line a
// customer: the name and what is older than the chosen age, largest first.
#include "reports/aging_report.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "common/strings.h"
#include "output/report_line.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr int kNameCol = 2;
constexpr int kMarkCol = 18;
constexpr int kBalanceCol = 34;
constexpr int kAdvanceCol = 58;
// Six buckets of 12 from column 4 fill columns 4 to 75, clear of the side at 77; a wider bucket or
// a seventh one would run over it.
constexpr int kBucketCol = 4;
constexpr int kBucketWidth = 12;
constexpr size_t kBucketsPerLine = 6;

std::string DateText(const LedgerDate& d) {
  char text[10];
  FormatDate(d.Year, d.Month, d.Day, text);
  return std::string(text, 10);
}

// A line of the box: blank with its two sides.
void BoxRow(PString& line) {
  ClearReportLine(line);
  // The line is indexed from 1 while the column constants count from 0, so index 1 is column 0 and
  // kReportWidth is column 77.
  line[1] = 0xB3;
  line[kReportWidth] = 0xB3;
}

bool Rule(ReportRun& run, uint8_t left, uint8_t right) {
  BoxRow(run.Line);
  MakeRuleLine(run.Line, 0xC4, left, right);
  return run.WriteLine();
}

// A text right-aligned to end before column `end`.
void PlaceRight(PString& line, const std::string& text, int end) {
  // The size must be one byte a character, so the text has to be through Cp already: "Сальдо"
  // ending before column 51 starts at 45, but as UTF-8 it would count 12 and start at 39.
  PlaceReportText(line, text, end - static_cast<int>(text.size()));
}

bool WriteHead(ReportRun& run, const AgingChoice& c) {
  PString& line = run.Line;
  ClearReportLine(line);
  PlaceReportText(line, Cp(c.OverdueView ? "Задолженность старше " + std::to_string(c.OverDays) + " дней"
                                         : "Анализ задолженности по срокам"),
                  24);
  if (!run.WriteLine()) return false;
  ClearReportLine(line);
  if (!run.WriteLine()) return false;
  ClearReportLine(line);
  PlaceReportText(line, Cp("На дату: " + DateText(c.AsOf)), 1);
  std::string buckets = "Сроки, дней:";
  for (const std::string& t : AgingBucketTitles(c.Bounds)) buckets += " " + t;
  PlaceReportText(line, Cp(buckets), 24);
  if (!run.WriteLine()) return false;
  if (!Rule(run, 0xDA, 0xBF)) return false;
  BoxRow(line);
  PlaceReportText(line, Cp("Покупатель"), kNameCol);
  // The overdue view has one figure a customer, so its head ends here without bucket titles.
  // Column 75 is where the 17-wide figure placed at kAdvanceCol ends.
  if (c.OverdueView) {
    PlaceRight(line, Cp("Старше " + std::to_string(c.OverDays) + " дней"), kAdvanceCol + 17);
    return run.WriteLine() && Rule(run, 0xC3, 0xB4);
  }
  PlaceRight(line, Cp("Сальдо"), kBalanceCol + 17);
  PlaceRight(line, Cp("Аванс"), kAdvanceCol + 17);
  if (!run.WriteLine()) return false;
  std::vector<std::string> titles = AgingBucketTitles(c.Bounds);
  // Titles break into lines exactly as WriteRowLines breaks the amounts: nine buckets give a line
  // of six and a line of three.
  for (size_t first = 0; first < titles.size(); first += kBucketsPerLine) {
    BoxRow(line);
    // The title ends where its amount ends: the first bucket's figure takes columns 4 to 15, and
    // its title is placed to end before 16.
    for (size_t b = first; b < titles.size() && b < first + kBucketsPerLine; ++b)
      PlaceRight(line, Cp(titles[b]), kBucketCol + static_cast<int>(b - first + 1) * kBucketWidth);
    if (!run.WriteLine()) return false;
  }
  return Rule(run, 0xC3, 0xB4);
}

// The name line (or a totals line when name is null) and the buckets.
bool WriteRowLines(ReportRun& run, const uint8_t* name, bool inDictionary, const std::string& label, Kopecks balance,
                   Kopecks advance, const Kopecks* open, size_t buckets) {
  static const std::string mark = Cp(kNotInDictionaryMark);
  PString& line = run.Line;
  BoxRow(line);
  // A name is a fixed-size dictionary entry placed as it stands, so its length is given and no
  // conversion is done. The label must likewise have been through Cp.
  if (name)
    PlaceReportText(line, std::string_view(reinterpret_cast<const char*>(name), kDictionaryEntrySize), kNameCol);
  else
    PlaceReportText(line, label, kNameCol);
  if (name && !inDictionary) PlaceReportText(line, mark, kMarkCol);
  PlaceReportText(line, FormatKopecks(balance, 17), kBalanceCol);
  PlaceReportText(line, FormatKopecks(advance, 17), kAdvanceCol);
  if (!run.WriteLine()) return false;
  for (size_t first = 0; first < buckets; first += kBucketsPerLine) {
    BoxRow(line);
    for (size_t b = first; b < buckets && b < first + kBucketsPerLine; ++b)
      PlaceReportText(line, FormatKopecks(open[b], kBucketWidth), kBucketCol + static_cast<int>(b - first) * kBucketWidth);
    if (!run.WriteLine()) return false;
  }
  return true;
}

// Takes UTF-8 and converts it itself, unlike the label of WriteRowLines. A null figure leaves the
// text alone on the line.
bool TextLine(ReportRun& run, const std::string& utf8, const Kopecks* figure) {
  BoxRow(run.Line);
  PlaceReportText(run.Line, Cp(utf8), kNameCol);
  if (figure) PlaceReportText(run.Line, FormatKopecks(*figure, 17), kAdvanceCol);
  return run.WriteLine();
}

// Keeps its own copy of the name, so that an entry does not depend on the row after the callback
// has returned.
struct Overdue {
  uint8_t name[kDictionaryEntrySize];
  bool inDictionary;
  Kopecks amount;
};

// Runs the engine in its order, Prepare, Sum, ForEach, with the head written between the first
// two. Any failure returns false at once, so Finish is reached only after the bottom rule is
// written.
bool Build(ReportRun& run, const AgingChoice& c) {
  run.Begin();
  AgedReceivables aged(run.Books(), c.AsOf, c.Bounds, run.Work(), run.Watch());
  if (!run.Status(aged.Prepare())) return false;
  if (!WriteHead(run, c)) return false;
  if (!run.Status(aged.Sum())) return false;

  // Bounds split the ages into one bucket more than there are bounds: 30, 60, 90, 180 give five.
  // totalOpen has a fixed size, so the bounds must number less than kMaxAgingBuckets.
  const size_t buckets = c.Bounds.size() + 1;
  Kopecks totalBalance = 0, totalAdvance = 0, totalClosing = 0;
  Kopecks totalOpen[kMaxAgingBuckets] = {};
  uint64_t disagreeing = 0;
  std::vector<Overdue> overdue;  // the second view: one entry a customer with anything that old
  LedgerStatus status = aged.ForEach([&](const AgingRow& row) {
    // The check and the closing total come before the Empty test, so customers who are not printed
    // still count in both.
    if (!row.Agrees()) ++disagreeing;
    totalClosing = AddKopecks(totalClosing, row.Closing);
    if (row.Empty()) return true;
    totalBalance = AddKopecks(totalBalance, row.Balance);
    totalAdvance = AddKopecks(totalAdvance, row.Advance);
    for (size_t b = 0; b < buckets; ++b) totalOpen[b] = AddKopecks(totalOpen[b], row.Open[b]);
    // Nothing is written for a customer in this view: the order by amount is known only after the
    // last row, so the entries are gathered here and printed after the sort.
    if (c.OverdueView) {
      Kopecks old = row.OverDays(c.Bounds, c.OverDays);
      if (old > 0) {
        Overdue o{};
        std::memcpy(o.name, row.Name, sizeof o.name);
        o.inDictionary = row.InDictionary;
        o.amount = old;
        overdue.push_back(o);
      }
      return true;
    }
    // The label is left empty because a name is given. A failed write goes back to ForEach as
    // false.
    return WriteRowLines(run, row.Name, row.InDictionary, {}, row.Balance, row.Advance, row.Open, buckets);
  });
  if (!run.Status(status)) return false;

  if (c.OverdueView) {
    // Largest first; equal amounts in the report's order.
    std::stable_sort(overdue.begin(), overdue.end(),
                     [](const Overdue& a, const Overdue& b) { return a.amount > b.amount; });
    static const std::string mark = Cp(kNotInDictionaryMark);
    // Adds up only the customers listed, so the total is 0 when nobody has anything that old.
    Kopecks sum = 0;
    for (const Overdue& o : overdue) {
      BoxRow(run.Line);
      PlaceReportText(run.Line, std::string_view(reinterpret_cast<const char*>(o.name), sizeof o.name), kNameCol);
      if (!o.inDictionary) PlaceReportText(run.Line, mark, kMarkCol);
      PlaceReportText(run.Line, FormatKopecks(o.amount, 17), kAdvanceCol);
      if (!run.WriteLine()) return false;
      sum = AddKopecks(sum, o.amount);
    }
    return Rule(run, 0xC3, 0xB4) && TextLine(run, "Всего:", &sum) && Rule(run, 0xC0, 0xD9) && run.Finish();
  }

  if (!Rule(run, 0xC3, 0xB4)) return false;
  // The totals go through the same function as the customers, so they stand under the same
  // columns; inDictionary plays no part when the name is null.
  if (!WriteRowLines(run, nullptr, true, Cp("Всего:"), totalBalance, totalAdvance, totalOpen, buckets)) return false;
  if (!Rule(run, 0xC3, 0xB4)) return false;
  if (!TextLine(run, "По срокам за вычетом авансов:", &totalBalance)) return false;
  if (!TextLine(run, "Сальдо на дату по всем покупателям:", &totalClosing)) return false;
  // Both tests are needed: if one customer is 5 too high and another 5 too low, the totals still
  // match and only the count of disagreeing rows shows it.
  std::string verdict = disagreeing == 0 && totalBalance == totalClosing
                            ? "сходится с сальдо"
                            : "не сходится с сальдо у " + std::to_string(disagreeing) + " покупателей";
  if (!TextLine(run, verdict, nullptr)) return false;
  return Rule(run, 0xC0, 0xD9) && run.Finish();
}

}  // namespace

bool MakeAgingReport(ReportRun& run, const AgingChoice& choice) {
  // The chain stops at the first step that fails, so no work or output file is created unless the
  // books have opened.
  return run.OpenInputs() && run.CreateWork(0, "MAS.DAT") && run.CreateWork(1, "MASX.DAT") &&
         run.CreateOutput(kAgingFile, ReportMessage::DiskError) && Build(run, choice);
}

LedgerStatus WriteAgingText(ReportRun& run, const LedgerBooks& books, const AgingChoice& choice, FileHandle output) {
  run.UseOutput(output);
  // Build's result is dropped here because the caller learns of success or failure from Outcome.
  if (run.UseInputs(books) && run.CreatePrivateWork()) Build(run, choice);
  return run.Outcome();
}

}  // namespace debitor
