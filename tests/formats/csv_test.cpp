// The two CSV formats read back by Python's csv module, compared with the
// figures the test puts in, summed here in whole kopecks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <sstream>

#include "formats/table.h"
#include "support/readback.h"
#include "samples.h"

namespace debitor::test {
namespace {

// Binary mode keeps CR, LF and every other byte as written, which the line-end checks depend on. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The raw bytes are checked before the parsed rows, because a CSV parser takes away the line ends
// and the quoting.
TEST(Csv, ProgramsReadTheKeysTheTextsAndExactFiguresWithNoTotals) {
  ScratchDir dir;
  std::string path = dir / "sales.csv";
  TableWriter writer;
  ASSERT_TRUE(writer.OpenPath("csv", path).ok());
  ASSERT_TRUE(WriteSamples(writer).ok());

  std::string bytes = ReadAll(path);
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
  // The header is compared with its LF included. Without an LF in the file, npos + 1 wraps to 0,
  // the piece is empty and the comparison fails.
  EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1), "date,document,customer,in_dictionary,amount,vat\n");
  EXPECT_EQ(bytes.find('\r'), std::string::npos) << "lines end in LF";
  EXPECT_NE(bytes.find("1234.56"), std::string::npos) << "amounts as digits with a point";
  // This search and the one for CR cover the whole file, so the sample texts themselves must hold
  // neither "1 234" nor a carriage return.
  EXPECT_EQ(bytes.find("1 234"), std::string::npos) << "no thousands separator";

  Rows rows = ReadCsvWithPython(path, "utf-8", ',');
  std::vector<Sample> samples = Samples();
  // An ASSERT, since the loop indexes rows[i + 1]: a short file has to stop the test here, before
  // the reads go past the end.
  ASSERT_EQ(rows.size(), samples.size() + 1) << "a header row and the rows, no totals";
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i + 1].size(), 6u);
    EXPECT_EQ(rows[i + 1][0], s.iso_date);
    EXPECT_EQ(rows[i + 1][1], s.document);
    EXPECT_EQ(rows[i + 1][2], s.customer);
    EXPECT_EQ(rows[i + 1][3], s.listed ? "1" : "0");
    EXPECT_EQ(KopecksOf(rows[i + 1][4]), s.amount);
    // The line above compares the value, this one the spelling, so that a figure of the right
    // value with a missing final zero would still fail.
    EXPECT_EQ(rows[i + 1][4], KopecksText(s.amount, '.')) << "two decimals always";
    EXPECT_EQ(KopecksOf(rows[i + 1][5]), s.vat);
  }
}

TEST(Csv, ExcelReadsCp1251WithRussianHeadersDecimalCommasAndATotalsRow) {
  ScratchDir dir;
  std::string path = dir / "sales.csv";
  TableWriter writer;
  ASSERT_TRUE(writer.OpenPath("csv-excel", path).ok());
  ASSERT_TRUE(WriteSamples(writer).ok());

  std::string bytes = ReadAll(path);
  // "Дата" in CP1251, then the semicolon; every record ends in CR LF.
  EXPECT_EQ(bytes.substr(0, 5), "\xC4\xE0\xF2\xE0;");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1).back(), '\n');
  EXPECT_EQ(bytes[bytes.find('\n') - 1], '\r');

  Rows rows = ReadCsvWithPython(path, "cp1251", ';');
  std::vector<Sample> samples = Samples();
  ASSERT_EQ(rows.size(), samples.size() + 2) << "a header row, the rows, the totals row";
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Дата", "Документ", "Покупатель", "В словаре", "Сумма", "НДС"}));
  // Turns the decimal comma into the point that KopecksOf is given elsewhere. A point already
  // there becomes '!', so that a figure written the wrong way does not pass for a right one:
  // "1234,56" becomes "1234.56", but "1234.56" becomes "1234!56".
  auto comma = [](std::string figure) {
    for (char& c : figure) {
      if (c == ',') {
        c = '.';
      } else if (c == '.') {
        c = '!';
      }
    }
    return KopecksOf(figure);
  };
  // Summed from the samples in whole kopecks, not from the rows read back, so the totals row is
  // checked against figures that did not pass through the writer and carry no rounding.
  int64_t amount_sum = 0, vat_sum = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i + 1].size(), 6u);
    EXPECT_EQ(rows[i + 1][0], s.dotted_date);
    EXPECT_EQ(rows[i + 1][1], s.document);
    EXPECT_EQ(rows[i + 1][2], s.customer);
    EXPECT_EQ(rows[i + 1][3], s.listed ? "1" : "0");
    EXPECT_EQ(comma(rows[i + 1][4]), s.amount);
    EXPECT_EQ(comma(rows[i + 1][5]), s.vat);
    amount_sum += s.amount;
    vat_sum += s.vat;
  }
  // The label stands in the first column and the sums under the two amount columns. The columns
  // between stay empty, the 1/0 dictionary flag included: it is not added up.
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"Итого", "", "", "", KopecksText(amount_sum, ','),
                                                   KopecksText(vat_sum, ',')}));
}

// Of these characters CP1251 lacks just the check mark. It takes three bytes in UTF-8 but must
// come out as a single '?', with its neighbours untouched.
TEST(Csv, ExcelMarksACharacterCp1251LacksAndKeepsTheOnesItHas) {
  ScratchDir dir;
  std::string path = dir / "names.csv";
  const Column columns[] = {{"name", "Наименование", CellKind::Text}};
  TableWriter writer;
  ASSERT_TRUE(writer.OpenPath("csv-excel", path).ok());
  ASSERT_TRUE(writer.Begin(columns, "Товары").ok());
  Cell row[] = {TextCell("€ № — ✓ Ђ ї")};
  ASSERT_TRUE(writer.Row(row).ok());
  ASSERT_TRUE(writer.Finish().ok());
  Rows rows = ReadCsvWithPython(path, "cp1251", ';');
  // Header, row and totals: the totals row is written even when the table has no amount column.
  // The title given to Begin takes no line.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "€ № — ? Ђ ї");
  EXPECT_EQ(rows[2][0], "Итого");
}

// A row of one empty field must not become a blank line, which readers skip:
// the file's bytes, each such row a quoted empty field.
TEST(Csv, ARowOfOneEmptyFieldIsStillARow) {
  struct Case {
    const char* format;
    CellKind kind;
    Cell cell;
    const char* bytes;
  };
  // The expected bytes are whole files: a header and two rows, and for csv-excel a totals record
  // after them. An invalid date with empty text must give the same bytes as an empty text cell.
  const Case cases[] = {
      {"csv", CellKind::Text, TextCell(""), "when\n\"\"\n\"\"\n"},
      {"csv", CellKind::Date, InvalidDateCell(""), "when\n\"\"\n\"\"\n"},
      {"csv-excel", CellKind::Text, TextCell(""), "\xC4\xE0\xF2\xE0\r\n\"\"\r\n\"\"\r\n\xC8\xF2\xEE\xE3\xEE\r\n"},
      {"csv-excel", CellKind::Date, InvalidDateCell(""),
       "\xC4\xE0\xF2\xE0\r\n\"\"\r\n\"\"\r\n\xC8\xF2\xEE\xE3\xEE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.kind == CellKind::Date ? " date" : " text"));
    ScratchDir dir;
    std::string path = dir / "one.csv";
    const Column columns[] = {{"when", "Дата", c.kind}};
    TableWriter writer;
    ASSERT_TRUE(writer.OpenPath(c.format, path).ok());
    ASSERT_TRUE(writer.Begin(columns, "x").ok());
    for (int i = 0; i < 2; ++i) {
      Cell row[] = {c.cell};
      ASSERT_TRUE(writer.Row(row).ok());
    }
    ASSERT_TRUE(writer.Finish().ok());
    EXPECT_EQ(ReadAll(path), c.bytes);
  }
}

TEST(Csv, AmountsAtTheEdgesOfTheirRange) {
  ScratchDir dir;
  std::string path = dir / "edges.csv";
  const Column columns[] = {{"amount", "Сумма", CellKind::Amount}};
  // Minus 1 and minus 99 have a whole part of zero, so a sign taken from the quotient would be
  // lost: -1 / 100 is 0, yet the text must be "-0.01". INT64_MIN has no positive counterpart in
  // int64_t, so it cannot simply be negated before its digits are taken.
  const int64_t figures[] = {0, 1, -1, 10, -99, 100, INT64_MAX, INT64_MIN};
  // Paired with the figures by index, so a figure added above needs its text at the same place
  // here.
  const char* texts[] = {"0.00", "0.01", "-0.01", "0.10", "-0.99", "1.00",
                         "92233720368547758.07", "-92233720368547758.08"};
  // Plain csv has no totals row, which suits these figures: the first six add up to 11, and
  // INT64_MAX on top of that would overflow an int64_t sum.
  TableWriter writer;
  ASSERT_TRUE(writer.OpenPath("csv", path).ok());
  ASSERT_TRUE(writer.Begin(columns, "x").ok());
  for (int64_t figure : figures) {
    Cell row[] = {AmountCell(figure)};
    ASSERT_TRUE(writer.Row(row).ok());
  }
  ASSERT_TRUE(writer.Finish().ok());
  Rows rows = ReadCsvWithPython(path, "utf-8", ',');
  ASSERT_EQ(rows.size(), std::size(figures) + 1);
  for (size_t i = 0; i < std::size(figures); ++i) EXPECT_EQ(rows[i + 1][0], texts[i]);
}

TEST(Csv, FailuresAreResults) {
  ScratchDir dir;
  const Column columns[] = {{"name", "Наименование", CellKind::Text}, {"sum", "Сумма", CellKind::Amount}};
  // Three rows for the two columns above: one that fits, one a cell short, and one with the right
  // count but text where the amount belongs.
  Cell good[] = {TextCell("a"), AmountCell(1)};
  Cell short_row[] = {TextCell("a")};
  Cell wrong_kind[] = {TextCell("a"), TextCell("1")};

  {
    TableWriter writer;
    TableResult result = writer.OpenPath("tsv", dir / "a.tsv");
    EXPECT_EQ(result.status, TableError::UnknownFormat);
    EXPECT_EQ(DescribeTableResult(result), "неизвестный формат");
  }
  {
    TableWriter writer;
    TableResult result = writer.OpenPath("csv", dir / "no-such-dir/a.csv");
    EXPECT_EQ(result.status, TableError::Open);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(DescribeTableResult(result), "файл не создаётся: нет такого каталога");
  }
  {
    // A disk that is full: the rows go into the buffer, the failure shows by
    // the finish at the latest, and stays the answer.
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    // Opening /dev/full succeeds; it is the writes that fail, with ENOSPC.
    ASSERT_GE(full, 0);
    TableWriter writer;
    ASSERT_TRUE(writer.OpenFd("csv-excel", full).ok());
    ASSERT_TRUE(writer.Begin(columns, "x").ok());
    TableResult result;
    // A csv-excel row here is "a;0,01" with CR LF, 8 bytes, so the limit allows about 800,000
    // bytes, enough to overflow a buffer smaller than that. The loop ends at the first failure,
    // and the limit ends it if none comes.
    for (int i = 0; i < 100000 && result.ok(); ++i) result = writer.Row(good);
    EXPECT_EQ(result.status, TableError::Write) << "a full disk shows while the rows are written";
    TableResult finished = writer.Finish();
    EXPECT_EQ(finished.status, TableError::Write);
    EXPECT_EQ(finished.error, ENOSPC);
    EXPECT_EQ(DescribeTableResult(finished), "файл не записан: на диске нет места");
    close(full);
  }
  {
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TableWriter writer;
    ASSERT_TRUE(writer.OpenFd("csv", full).ok());
    ASSERT_TRUE(writer.Begin(columns, "x").ok());
    ASSERT_TRUE(writer.Row(good).ok());
    // Begin and Row have both answered ok by now, so a caller that does not check Finish would
    // take this table for written.
    EXPECT_EQ(writer.Finish().error, ENOSPC) << "a short table fails at the finish";
    close(full);
  }
  struct Misuse {
    const char* what;
    // False where Begin is itself the step tested; a Begin made beforehand would turn that case
    // into "columns twice".
    bool begun;  // the columns given first
    std::function<TableResult(TableWriter&)> steps;
  };
  const Misuse misuses[] = {
      {"a short row", true, [&](TableWriter& w) { return w.Row(short_row); }},
      {"a cell of another kind", true, [&](TableWriter& w) { return w.Row(wrong_kind); }},
      {"no columns", false, [&](TableWriter& w) { return w.Begin({}, "x"); }},
      {"columns twice", true, [&](TableWriter& w) { return w.Begin(columns, "x"); }},
  };
  for (const Misuse& misuse : misuses) {
    SCOPED_TRACE(misuse.what);
    std::string path = dir / "misuse.csv";
    TableWriter writer;
    ASSERT_TRUE(writer.OpenPath("csv", path).ok());
    if (misuse.begun) {
      ASSERT_TRUE(writer.Begin(columns, "x").ok());
    }
    EXPECT_EQ(misuse.steps(writer).status, TableError::Shape);
    // Where the columns were given, this row would fit them, so the Shape answer can come only
    // from the failure kept by the writer.
    EXPECT_EQ(writer.Row(good).status, TableError::Shape) << "the first failure stays the answer";
    EXPECT_EQ(writer.Finish().status, TableError::Shape);
  }
  {
    TableWriter writer;
    ASSERT_TRUE(writer.OpenPath("csv", dir / "early.csv").ok());
    // The row fits the columns used above, but this writer has not been given them: Begin has to
    // come between opening and the first row.
    EXPECT_EQ(writer.Row(good).status, TableError::Shape) << "a row before the columns";
  }
}

}  // namespace
}  // namespace debitor::test
