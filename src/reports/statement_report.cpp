// The reconciliation statement: a writer over the engine's statement lines
// (ledger/statement.h).  Every line is a report line (78 characters and
// CR LF).  A movement takes one line: the record's date as it stands, its
// document and item, the amount in the debit (a sale) or credit (a payment)
// column and the balance after it.
#include "reports/statement_report.h"

#include <string>
#include <vector>

#include "common/cp866.h"
#include "ledger/statement.h"
#include "output/report_line.h"
#include "reports/amount_words.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

// The fields of a table row start at fixed columns, and the figure columns touch: debit 41 to 52,
// credit 53 to 64, balance 65 to 77. 65 + 13 is the full 78 characters of a line, so widening one
// column means moving the others.
constexpr int kDateCol = 0;
constexpr int kDocumentCol = 9;
constexpr int kItemCol = 25;
constexpr int kDebitCol = 41, kDebitWidth = 12;
constexpr int kCreditCol = 53, kCreditWidth = 12;
constexpr int kBalanceCol = 65, kBalanceWidth = 13;
constexpr int kSecondBlockCol = 40;

// FormatDate fills exactly ten characters of a buffer with no room for a terminator, so the string
// is built with its length.
std::string DateText(const LedgerDate& d) {
  char text[10];
  FormatDate(d.Year, d.Month, d.Day, text);
  return std::string(text, 10);
}

// Strips trailing blanks; leading ones stay, and an all-blank name becomes an empty string.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The figure without its leading blanks.
std::string PlainFigure(Kopecks value) {
  std::string text = FormatKopecks(value, 24);
  return text.substr(text.find_first_not_of(' '));
}

// `end` is the column just past the text: "Дебет" with end 53 starts at 48 and fills 48 to 52. The
// text must already be CP866, where one byte is one column; a UTF-8 length would push it too far
// left.
void PlaceRight(PString& line, std::string_view text, int end) {
  PlaceReportText(line, text, end - static_cast<int>(text.size()));
}

bool Blank(ReportRun& run) {
  ClearReportLine(run.Line);
  return run.WriteLine();
}

bool Rule(ReportRun& run) {
  ClearReportLine(run.Line);
  // 0xC4 is the horizontal line character of CP866.
  PlaceReportText(run.Line, std::string(kReportWidth, '\xC4'), 0);
  return run.WriteLine();
}

// The text from column 0, broken between words into lines of the report's
// width.
bool Paragraph(ReportRun& run, std::string_view text) {
  // Empty text writes no line at all.
  while (!text.empty()) {
    size_t take = text.size();
    if (take > kReportWidth) {
      // The search starts at index 78, one past the last column, so a word that ends exactly at
      // the edge still fits. With no blank to break at, or one at 0 that would give an empty line,
      // the text is cut hard at the width.
      take = text.rfind(' ', kReportWidth);
      if (take == std::string_view::npos || take == 0) take = kReportWidth;
    }
    ClearReportLine(run.Line);
    PlaceReportText(run.Line, text.substr(0, take), 0);
    if (!run.WriteLine()) return false;
    // The blanks at the break are dropped, so the next line starts with a word.
    text.remove_prefix(take);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return true;
}

// A line of the table: a label or a record's texts, then the figures; a
// debit or credit of nullptr leaves its column blank.
bool TableLine(ReportRun& run, std::string_view date, std::string_view document, std::string_view item,
               const Kopecks* debit, const Kopecks* credit, Kopecks balance) {
  ClearReportLine(run.Line);
  PlaceReportText(run.Line, date, kDateCol);
  PlaceReportText(run.Line, document, kDocumentCol);
  PlaceReportText(run.Line, item, kItemCol);
  // Pointers tell "no amount here" from an amount of zero, which still goes through FormatKopecks.
  if (debit) PlaceReportText(run.Line, FormatKopecks(*debit, kDebitWidth), kDebitCol);
  if (credit) PlaceReportText(run.Line, FormatKopecks(*credit, kCreditWidth), kCreditCol);
  PlaceReportText(run.Line, FormatKopecks(balance, kBalanceWidth), kBalanceCol);
  return run.WriteLine();
}

bool WriteHead(ReportRun& run, const std::string& firm, const std::string& customer) {
  static const std::string title = Cp("Акт сверки взаимных расчетов");
  ClearReportLine(run.Line);
  // The title has 28 characters, so column 25 centres it in 78.
  PlaceReportText(run.Line, title, 25);
  if (!run.WriteLine()) return false;
  ClearReportLine(run.Line);
  PlaceReportText(run.Line,
                  Cp("за период с " + DateText(run.Period.From) + " по " + DateText(run.Period.To)), 20);
  if (!run.WriteLine() || !Blank(run)) return false;
  // The names arrive in CP866 while the literals here are UTF-8, so only the literal goes through
  // Cp; converting a name again would spoil it.
  if (!Paragraph(run, Cp("между ") + firm)) return false;
  if (!Paragraph(run, Cp("и ") + customer)) return false;
  if (!Blank(run) || !Rule(run)) return false;
  ClearReportLine(run.Line);
  PlaceReportText(run.Line, Cp("Дата"), kDateCol);
  PlaceReportText(run.Line, Cp("Документ"), kDocumentCol);
  PlaceReportText(run.Line, Cp("Содержание"), kItemCol);
  // The headings end where their figures end, since the figures are set to the right of their
  // columns.
  PlaceRight(run.Line, Cp("Дебет"), kDebitCol + kDebitWidth);
  PlaceRight(run.Line, Cp("Кредит"), kCreditCol + kCreditWidth);
  PlaceRight(run.Line, Cp("Сальдо"), kBalanceCol + kBalanceWidth);
  return run.WriteLine() && Rule(run);
}

bool WriteSignatures(ReportRun& run, const std::string& firm, const std::string& customer) {
  const std::string labels[2] = {Cp("От нашей фирмы:"), Cp("От покупателя:")};
  // Our firm's name is cut to 38 characters so that two blanks remain before the second block at
  // column 40. The customer's name has at most 15 and needs no cut.
  const std::string names[2] = {firm.substr(0, kSecondBlockCol - 2), customer};
  const std::string sign = "________________ /________________/";
  const std::string seal = Cp("М.П.");
  // Just the first two entries are read; rows 2 to 4 are a blank line, the signature line and the
  // seal mark, chosen by row number below.
  const std::string* rows[] = {labels, names, nullptr, nullptr, nullptr};
  for (int r = 0; r < 5; ++r) {
    ClearReportLine(run.Line);
    for (int b = 0; b < 2; ++b) {
      std::string_view text = r < 2 ? std::string_view(rows[r][b]) : r == 3 ? std::string_view(sign)
                                                                : r == 4   ? std::string_view(seal)
                                                                           : std::string_view();
      PlaceReportText(run.Line, text, b == 0 ? 0 : kSecondBlockCol);
    }
    if (!run.WriteLine()) return false;
  }
  return true;
}

// Writes the whole statement in one pass. `customer15` must point to 15 readable bytes,
// blank-padded and not terminated. Each step gives false as soon as a line cannot be written, and
// nothing further is then written.
bool Build(ReportRun& run, const uint8_t* customer15, std::string_view firmName) {
  run.Begin();
  const std::string firm(firmName);
  const std::string customer = Trimmed(std::string_view(reinterpret_cast<const char*>(customer15), 15));
  if (!WriteHead(run, firm, customer)) return false;

  static const std::string balanceOn = Cp("Сальдо на ");
  AccountFigures figures;
  bool openingDone = false;
  // The opening balance comes out of the same pass as the movements, so its line cannot be written
  // beforehand. The lambda reads `figures` when it runs: at the first movement, or after the pass
  // when the period has none. This relies on the engine setting Opening before it hands over the
  // first line.
  auto opening = [&] {
    openingDone = true;
    return TableLine(run, balanceOn + DateText(run.Period.From), {}, {}, nullptr, nullptr, figures.Opening);
  };
  LedgerStatus status = StatementMovements(
      run.Books(), run.Period, customer15, run.Watch(),
      [&](const StatementLine& l) {
        if (!openingDone && !opening()) return false;
        const JournalRecord& r = *l.Record;
        bool sale = l.Kind == MovementKind::Sale;
        // The record's texts are fixed-length fields, so their lengths come from sizeof and not
        // from a terminator.
        return TableLine(run, {r.Date, sizeof r.Date}, {r.DocNumber, sizeof r.DocNumber}, {r.Item, sizeof r.Item},
                         sale ? &l.Amount : nullptr, sale ? nullptr : &l.Amount, l.Balance);
      },
      figures);
  // The status is tested before the late opening line, so a pass that failed does not go on to
  // print a balance from unfinished figures.
  if (!run.Status(status)) return false;
  if (!openingDone && !opening()) return false;

  const Kopecks closing = figures.Closing();
  if (!Rule(run)) return false;
  // Both turnovers are passed even when zero, unlike in a movement's line.
  if (!TableLine(run, Cp("Обороты за период"), {}, {}, &figures.Debit, &figures.Credit, closing)) return false;
  if (!TableLine(run, balanceOn + DateText(run.Period.To), {}, {}, nullptr, nullptr, closing)) return false;
  if (!Rule(run) || !Blank(run)) return false;
  // The verdict is already CP866, with the names in it, so it is joined after the conversion.
  // Paragraph breaks the sentence when long names or the amount in words overrun the line.
  if (!Paragraph(run, Cp("По данным на " + DateText(run.Period.To) + " ") + StatementVerdict(closing, firm, customer)))
    return false;
  if (!Blank(run) || !Blank(run)) return false;
  return WriteSignatures(run, firm, customer) && run.Finish();
}

}  // namespace

// The sign picks the creditor and the amount is shown without it: a closing of -2500 kopecks is
// 2500 in the customer's favour, +2500 the same sum in the firm's. The names go in as given,
// already CP866.
std::string StatementVerdict(Kopecks closing, std::string_view firm, std::string_view customer) {
  if (closing == 0) return Cp("задолженность отсутствует.");
  Kopecks size = KopecksSize(closing);
  return Cp("задолженность в пользу ") + std::string(closing > 0 ? firm : customer) + Cp(" составляет ") +
         PlainFigure(size) + " (" + Cp(AmountInWords(size)) + ").";
}

// The output is created once the inputs are open, so AKT.TXT is not touched when a book fails to
// open.
bool MakeStatementReport(ReportRun& run, const uint8_t* customer15, std::string_view firm) {
  return run.OpenInputs() && run.CreateOutput(kStatementFile, ReportMessage::DiskError) &&
         Build(run, customer15, firm);
}

// Build's result is dropped because the run keeps the reason: Outcome reports it, also when
// UseInputs refuses the books and Build is skipped.
LedgerStatus WriteStatementText(ReportRun& run, const LedgerBooks& books, const uint8_t* customer15,
                                std::string_view firm, FileHandle output) {
  run.UseOutput(output);
  if (run.UseInputs(books)) Build(run, customer15, firm);
  return run.Outcome();
}

}  // namespace debitor
