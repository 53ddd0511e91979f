// XLSX and ODS read back by openpyxl and by LibreOffice (which recalculates
// every formula on loading here), compared with the samples' own figures in
// whole kopecks: numbers as numbers with their format, dates as dates, bold
// frozen headers, widths that fit, the SUM totals, the second sheet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "formats/table.h"
#include "support/readback.h"
#include "samples.h"

namespace debitor::test {
namespace {

// One cell as the openpyxl reader gives it.
struct Typed {
  // Stays '?' when the text has no type letter and colon in front, so a malformed cell fails the
  // type checks instead of passing for a text.
  char type = '?';
  std::string value;
  // Filled for numbers and dates that carry a bar; empty for the other kinds.
  std::string format;
  bool bold = false;
};

// Splits one cell text into its parts: "s:Итого*" gives type 's', value "Итого" and bold; a number
// such as "n:-0.05|#,##0.00" gives type 'n', value "-0.05" and the format after the bar.
Typed Parse(std::string text) {
  Typed cell;
  // The bold mark is the last character, so it has to come off first, or it would end up in the
  // value or the format.
  if (!text.empty() && text.back() == '*') {
    cell.bold = true;
    text.pop_back();
  }
  if (text.size() < 2 || text[1] != ':') return cell;
  cell.type = text[0];
  text = text.substr(2);
  // The split is at the last bar, and for numbers and dates alone: a bar inside a text belongs to
  // that text.
  size_t bar = text.rfind('|');
  if ((cell.type == 'n' || cell.type == 'd') && bar != std::string::npos) {
    cell.format = text.substr(bar + 1);
    text.resize(bar);
  }
  cell.value = text;
  return cell;
}

// Finds the column's entry among the sheet's facts, for example "C=21.5" for letter C. The match
// is at the start of the item and includes the equals sign, so the title and the frozen cell are
// passed over. A column without an entry gives 0, which fails the minimum width checks.
double WidthOf(const std::vector<std::string>& meta, const std::string& letter) {
  for (const std::string& item : meta) {
    if (item.rfind(letter + "=", 0) == 0) return std::stod(item.substr(letter.size() + 1));
  }
  return 0;
}

// A figure as a spreadsheet shows it ("-1,234.56", "1 234,56"): kopecks, and
// whether its thousands were grouped.
std::pair<long long, bool> Shown(const std::string& shown) {
  std::string digits;
  bool grouped = false;
  size_t point = std::string::npos;
  // Looks from the end for a point or comma with exactly two characters behind it, whichever the
  // locale uses. In "-1,234.56" the point has them and is taken; the comma before it is left as a
  // separator of thousands. Without such a mark the position stays npos and no decimal point is
  // written.
  for (size_t i = shown.size(); i-- > 0;) {
    if ((shown[i] == '.' || shown[i] == ',') && shown.size() - i == 3) {
      point = i;
      break;
    }
  }
  // Goes byte by byte, so a blank of several UTF-8 bytes comes to the last branch several times,
  // which does no harm to a flag.
  for (size_t i = 0; i < shown.size(); ++i) {
    char c = shown[i];
    if (i == point) {
      digits.push_back('.');
    } else if ((c >= '0' && c <= '9') || c == '-') {
      digits.push_back(c);
    } else {
      grouped = true;  // a separator of thousands (a comma, a blank of some width)
    }
  }
  // "1 234,56" arrives here as "1234.56", giving 123456 and true.
  return {KopecksOf(digits), grouped};
}

// Writes the samples to a file and returns an empty string on success or the failure in words, so
// that a test comparing it with "" prints the reason. By the time it returns the writer is gone
// and the file can be read.
std::string Written(const std::string& format, const std::string& path, uint32_t sheet_rows = 0) {
  TableWriter writer;
  // The limit goes in before the file is opened; 0 keeps the writer's own limit.
  if (sheet_rows) writer.SetSheetRowLimit(sheet_rows);
  TableResult result = writer.OpenPath(format, path);
  if (result.ok()) result = WriteSamples(writer);
  return result.ok() ? "" : DescribeTableResult(result);
}

// Adds up one field of the samples independently of the writer: 99998888950 kopecks for the
// amounts, which needs more than 32 bits, and 20583 for the VAT.
int64_t SumOf(int64_t Sample::*field) {
  int64_t sum = 0;
  for (const Sample& s : Samples()) sum += s.*field;
  return sum;
}

// A data row read by openpyxl against its sample.
void ExpectSampleRow(const std::vector<std::string>& row, const Sample& s, const std::string& date_format,
                     const std::string& amount_format) {
  // A failed assertion here leaves this helper only, not the test that called it; it keeps the
  // indexing below within the row.
  ASSERT_EQ(row.size(), 6u);
  Typed date = Parse(row[0]);
  // Year 0 marks the date that is not valid. It has to come back as the text that was given,
  // "31.02.24", and not as some nearby day.
  if (s.date.year == 0) {
    EXPECT_EQ(date.type, 's');
    EXPECT_EQ(date.value, s.iso_date);
  } else {
    EXPECT_EQ(date.type, 'd') << row[0];
    EXPECT_EQ(date.value, s.iso_date);
    EXPECT_EQ(date.format, date_format);
  }
  Typed document = Parse(row[1]);
  // An empty document number is expected as a blank cell, type 'b', with an empty value.
  EXPECT_EQ(document.type, *s.document ? 's' : 'b');
  EXPECT_EQ(document.value, s.document);
  EXPECT_EQ(Parse(row[2]).value, s.customer);
  // The flag is written as the number 1 or 0, not as a text or a boolean.
  Typed flag = Parse(row[3]);
  EXPECT_EQ(flag.type, 'n');
  EXPECT_EQ(flag.value, s.listed ? "1" : "0");
  Typed amount = Parse(row[4]), vat = Parse(row[5]);
  EXPECT_EQ(amount.type, 'n') << "a number, not a text: " << row[4];
  EXPECT_EQ(KopecksOf(amount.value), s.amount) << row[4];
  EXPECT_EQ(amount.format, amount_format);
  EXPECT_EQ(vat.type, 'n');
  EXPECT_EQ(KopecksOf(vat.value), s.vat) << row[5];
  // Bold belongs to the header and the totals; this catches the style running on into the data.
  EXPECT_FALSE(amount.bold);
}

// The titles are repeated by hand and not taken from kSampleColumns, so a change of the sample
// columns has to be made here too.
void ExpectHeader(const std::vector<std::string>& row) {
  const char* titles[] = {"Дата", "Документ", "Покупатель", "В словаре", "Сумма", "НДС"};
  ASSERT_EQ(row.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    Typed cell = Parse(row[i]);
    EXPECT_EQ(cell.type, 's');
    EXPECT_EQ(cell.value, titles[i]);
    EXPECT_TRUE(cell.bold) << titles[i];
  }
}

TEST(Xlsx, OpenpyxlReadsNumbersDatesABoldFrozenHeaderFittingWidthsAndSumTotals) {
  ScratchDir dir;
  std::string path = dir / "sales.xlsx";
  ASSERT_EQ(Written("xlsx", path), "");
  std::vector<Rows> sheets = ReadXlsxWithOpenpyxl(path);
  ASSERT_EQ(sheets.size(), 1u);
  const Rows& rows = sheets[0];
  std::vector<Sample> samples = Samples();
  // Five samples make 8 entries: entry 0 holds the title, the frozen cell and the widths, entry 1
  // the header, entries 2 to 6 the data, entry 7 the totals.
  ASSERT_EQ(rows.size(), 1 + 1 + samples.size() + 1) << "the sheet's facts, header, rows, totals";
  EXPECT_EQ(rows[0][0], "Продажи");
  EXPECT_EQ(rows[0][1], "A2") << "the header row frozen";
  // The widest texts fit: 21 characters of a customer, 14 of the largest
  // amount ("999 999 999,99"), 10 of a date.
  EXPECT_GE(WidthOf(rows[0], "C"), 21);
  EXPECT_GE(WidthOf(rows[0], "E"), 14);
  EXPECT_GE(WidthOf(rows[0], "A"), 10);
  // The flag column must be narrower than the customers', which one common width for the whole
  // sheet would not give.
  EXPECT_LT(WidthOf(rows[0], "D"), WidthOf(rows[0], "C"));
  ExpectHeader(rows[1]);
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSampleRow(rows[i + 2], samples[i], "dd.mm.yyyy", "#,##0.00");
  }
  const std::vector<std::string>& totals = rows.back();
  EXPECT_EQ(totals[0], "s:Итого*");
  // The header takes row 1 of the sheet and the five samples rows 2 to 6, hence the range.
  EXPECT_EQ(Parse(totals[4]).value, "=SUM(E2:E6)");
  EXPECT_EQ(Parse(totals[5]).value, "=SUM(F2:F6)");
  EXPECT_TRUE(Parse(totals[4]).bold);

  // The results stored with the formulas, for a reader that does not compute.
  std::vector<Rows> values = ReadXlsxWithOpenpyxl(path, true);
  ASSERT_EQ(values.size(), 1u);
  // The same file read for its stored values instead of its formulas: they must agree with sums
  // worked out from the samples.
  EXPECT_EQ(KopecksOf(Parse(values[0].back()[4]).value), SumOf(&Sample::amount));
  EXPECT_EQ(KopecksOf(Parse(values[0].back()[5]).value), SumOf(&Sample::vat));
}

// A limit of 4 leaves room for the header and 3 rows, so 2 rows and the totals go on. With 6 the
// header and 5 rows fill the sheet and the totals need another. With 7 everything fits exactly,
// and the formula needs no sheet names.
TEST(Xlsx, RowsBeyondASheetContinueOnTheNextWithTheTotalsOverEverySheet) {
  struct Case {
    uint32_t sheet_rows;  // the header row counted
    // One entry for each expected sheet, so its size is also the number of sheets; 0 stands for a
    // sheet with a header and totals but no data.
    std::vector<size_t> data_rows;
    const char* sum;
  };
  const Case cases[] = {
      {4, {3, 2}, "=SUM('Продажи'!E2:E4,'Продажи (2)'!E2:E3)"},
      {6, {5, 0}, "=SUM('Продажи'!E2:E6)"},  // the totals row alone on the second sheet
      {7, {5}, "=SUM(E2:E6)"},
  };
  std::vector<Sample> samples = Samples();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet_rows);
    ScratchDir dir;
    std::string path = dir / "sales.xlsx";
    ASSERT_EQ(Written("xlsx", path, c.sheet_rows), "");
    std::vector<Rows> sheets = ReadXlsxWithOpenpyxl(path);
    ASSERT_EQ(sheets.size(), c.data_rows.size());
    // Runs on across the sheets, so a row lost, repeated or out of order at a sheet's end shows as
    // a mismatch with its sample.
    size_t next = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
      const Rows& rows = sheets[s];
      bool last = s + 1 == sheets.size();
      EXPECT_EQ(rows[0][0], s == 0 ? "Продажи" : "Продажи (" + std::to_string(s + 1) + ")");
      EXPECT_EQ(rows[0][1], "A2");
      // Two entries for the facts and the header, then the data, and the totals on the last sheet
      // alone.
      ASSERT_EQ(rows.size(), 2 + c.data_rows[s] + (last ? 1 : 0));
      ExpectHeader(rows[1]);
      // The entry with the sheet's facts is not a row of the sheet; what remains, header and
      // totals included, must keep to the limit.
      EXPECT_LE(rows.size() - 1, c.sheet_rows);
      for (size_t r = 0; r < c.data_rows[s]; ++r) ExpectSampleRow(rows[2 + r], samples[next++], "dd.mm.yyyy", "#,##0.00");
    }
    EXPECT_EQ(next, samples.size()) << "every row once";
    EXPECT_EQ(sheets.back().back()[0], "s:Итого*");
    EXPECT_EQ(Parse(sheets.back().back()[4]).value, c.sum);
  }
}

// The export to CSV gives the figures as LibreOffice displays them, which tests the cell formats
// and the recalculated sums together.
TEST(LibreOffice, RecalculatesTheXlsxTotalsFromNumbersShownWithTheirFormat) {
  ScratchDir dir;
  std::string path = dir / "sales.xlsx";
  ASSERT_EQ(Written("xlsx", path), "");
  std::vector<std::string> files = ConvertWithLibreOffice(path, kCsvAsShown, dir / "out");
  ASSERT_EQ(files.size(), 1u);
  Rows rows = ReadCsvWithPython(files[0], "utf-8", ',');
  std::vector<Sample> samples = Samples();
  ASSERT_EQ(rows.size(), samples.size() + 2);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Дата", "Документ", "Покупатель", "В словаре", "Сумма", "НДС"}));
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i + 1].size(), 6u);
    EXPECT_EQ(rows[i + 1][0], s.dotted_date);
    EXPECT_EQ(rows[i + 1][1], s.document);
    EXPECT_EQ(rows[i + 1][2], s.customer);
    auto [amount, grouped] = Shown(rows[i + 1][4]);
    EXPECT_EQ(amount, s.amount) << rows[i + 1][4];
    // Grouping starts at 1000.00, which is 100000 kopecks: 123456 must show a separator, -5 must
    // not.
    EXPECT_EQ(grouped, s.amount >= 100000 || s.amount <= -100000) << "thousands grouped: " << rows[i + 1][4];
    EXPECT_EQ(Shown(rows[i + 1][5]).first, s.vat);
  }
  EXPECT_EQ(rows.back()[0], "Итого");
  EXPECT_EQ(Shown(rows.back()[4]).first, SumOf(&Sample::amount)) << rows.back()[4];
  EXPECT_EQ(Shown(rows.back()[5]).first, SumOf(&Sample::vat)) << rows.back()[5];
}

TEST(LibreOffice, OpensTheOdsOnTwoSheetsWithNumbersDatesABoldHeaderAndSumTotals) {
  // LibreOffice loads the ODS, recalculates it and saves it as XLSX; openpyxl
  // then reads what LibreOffice made of every cell.
  ScratchDir dir;
  std::string path = dir / "sales.ods";
  // Four rows to a sheet: the header with 3 samples, then the header with 2 samples and the
  // totals.
  ASSERT_EQ(Written("ods", path, 4), "");
  std::vector<std::string> files = ConvertWithLibreOffice(path, "xlsx", dir / "out");
  ASSERT_EQ(files.size(), 1u);
  std::vector<Rows> sheets = ReadXlsxWithOpenpyxl(files[0]);
  std::vector<Rows> values = ReadXlsxWithOpenpyxl(files[0], true);
  ASSERT_EQ(sheets.size(), 2u);
  ASSERT_EQ(values.size(), 2u);
  std::vector<Sample> samples = Samples();
  const size_t data_rows[] = {3, 2};
  size_t next = 0;
  for (size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const Rows& rows = sheets[s];
    EXPECT_EQ(rows[0][0], s == 0 ? "Продажи" : "Продажи (2)");
    EXPECT_GT(WidthOf(rows[0], "C"), WidthOf(rows[0], "D")) << "the customers' column is the wider";
    // The sheet's index adds the totals row: 2 + 3 + 0 entries on the first, 2 + 2 + 1 on the
    // second.
    ASSERT_EQ(rows.size(), 2 + data_rows[s] + s);
    ExpectHeader(rows[1]);
    for (size_t r = 0; r < data_rows[s]; ++r) {
      // LibreOffice keeps the Russian locale of the amounts' format.
      ExpectSampleRow(rows[2 + r], samples[next++], "dd\\.mm\\.yyyy", "[$-419]#,##0.00");
    }
  }
  // Read from the ODS itself, not from the converted file, so it is the writer's own freezing that
  // is checked.
  EXPECT_EQ(OdsFrozenSheets(path), (std::vector<std::string>{"Продажи", "Продажи (2)"}));
  const std::vector<std::string>& totals = sheets[1].back();
  EXPECT_EQ(totals[0], "s:Итого*");
  EXPECT_EQ(Parse(totals[4]).type, 'f') << totals[4];
  // The formula's text is LibreOffice's wording by now, so just the function is looked for. That
  // it covers both sheets follows from the value below: the first sheet alone would give 123451.
  EXPECT_NE(Parse(totals[4]).value.find("SUM("), std::string::npos) << totals[4];
  EXPECT_EQ(KopecksOf(Parse(values[1].back()[4]).value), SumOf(&Sample::amount)) << values[1].back()[4];
  EXPECT_EQ(KopecksOf(Parse(values[1].back()[5]).value), SumOf(&Sample::vat)) << values[1].back()[5];
}

// Takes each format through three failures: a path that cannot be opened, a device that is full,
// and a file that reaches its size limit. The loop runs over TableFormats(), so a format added
// there is tested as well.
TEST(Spreadsheets, AFailedWriteIsAResultInEveryFormat) {
  for (const TableFormat& format : TableFormats()) {
    std::string name(format.name);
    SCOPED_TRACE(name);
    ScratchDir dir;
    {
      TableWriter writer;
      // The directory "missing" does not exist, so the open itself fails.
      TableResult result = writer.OpenPath(name, dir / "missing/file");
      EXPECT_EQ(result.status, TableError::Open);
      EXPECT_EQ(result.error, ENOENT);
    }
    {
      // This Linux device opens normally and refuses every write with ENOSPC, so the failure can
      // only turn up while writing.
      int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(full, 0);
      TableWriter writer;
      TableResult result = writer.OpenFd(name, full);
      ASSERT_TRUE(result.ok());
      result = WriteSamples(writer);
      // The test opened the descriptor and closes it; the result already holds its error code, so
      // this call cannot change it.
      close(full);
      EXPECT_EQ(result.status, TableError::Write);
      EXPECT_EQ(result.error, ENOSPC);
    }
    {
      // A file that may not grow beyond 4 KiB, in a child: the writer
      // answers with the failure and the child says which.
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // By default this signal kills the process that passes the limit. Ignored, it lets the
        // write return EFBIG, which the writer can report.
        signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process, which is why it is set in a child: in the parent
        // it would also hit the formats and tests that follow.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        TableWriter writer;
        TableResult result = writer.OpenPath(name, dir / "big");
        if (result.ok()) result = writer.Begin(kSampleColumns, "x");
        // Enough rows to pass 4096 bytes; the loop stops at the first failure.
        for (int i = 0; i < 2000 && result.ok(); ++i) {
          Cell row[] = {DateCell(2024, 1, 1), TextCell("Д-" + std::to_string(i)), TextCell("Покупатель"),
                        FlagCell(true), AmountCell(i * 977), AmountCell(i)};
          result = writer.Row(row);
        }
        // Finish is called after a failed row too, and may itself be where the failure appears.
        // The earlier failure is the one kept.
        TableResult finished = writer.Finish();
        if (result.ok()) result = finished;
        // _exit runs no destructors, so the scratch directory and the test framework are left to
        // the parent.
        _exit(result.ok() ? 0 : result.status == TableError::Write && result.error == EFBIG ? 3 : 4);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // False if a signal ended the child, which then has no exit code to compare.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 3) << "0: no failure seen; 4: another failure than the full file";
    }
  }
}

}  // namespace
}  // namespace debitor::test
