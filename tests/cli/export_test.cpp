// The exports of the books: the CSV read back by Python's csv module and
// compared with figures summed here in whole kopecks; txt byte for byte the
// file the interactive program writes; nothing written in the data
// directory; the answer written aside and renamed, never half there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "dictionaries/dictionary_printout.h"
#include "journals/journal_listing.h"
#include "journals/journal_record.h"
#include "journals/journal_storage.h"
#include "platform/keys.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// The records of a journal as the test knows them: the fields as written
// and the amount in kopecks it must come to.
struct Known {
  std::string date, doc, customer, item, amount;
  std::string csvDate;  // how the CSV must show the date
  long long kopecks;
};

std::string AmountText(long long k) {
  char text[32];
  long long a = k < 0 ? -k : k;
  snprintf(text, sizeof text, "%s%lld.%02lld", k < 0 ? "-" : "", a / 100, a % 100);
  return text;
}

// A journal of n records over awkward names, dates and amounts.
std::vector<Known> MakeJournal(int n) {
  const char* customers[] = {"Иванов, \"ООО\";", "Петров", "ПЕТРОВ", "d'Artagnan; ltd", "Сидоров \"С\"", "a,b"};
  const char* items[] = {"Гвозди", "Доски 2\"", "x;y", ""};
  std::vector<Known> out;
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int i = 0; i < n; ++i) {
    Known k;
    int day = static_cast<int>(next() % 28) + 1, month = static_cast<int>(next() % 12) + 1;
    int yy = static_cast<int>(next() % 40);  // 00..39: 2000..2039
    char date[16], iso[16];
    snprintf(date, sizeof date, "%02d.%02d.%02d", day, month, yy);
    snprintf(iso, sizeof iso, "%04d-%02d-%02d", 2000 + yy, month, day);
    k.date = date;
    k.csvDate = iso;
    k.doc = "N" + std::to_string(i);
    k.customer = customers[next() % 6];
    k.item = items[next() % 4];
    k.kopecks = static_cast<long long>(next() % 20000000) - 2000000;
    k.amount = AmountText(k.kopecks);
    out.push_back(k);
  }
  // Dates that are not dates stay as they stand.
  out[1].date = "29.02.23", out[1].csvDate = "29.02.23";
  out[2].date = "31.04.24", out[2].csvDate = "31.04.24";
  out[3].date = "99.99.99", out[3].csvDate = "99.99.99";
  out[4].date = "", out[4].csvDate = "";
  out[5].date = "31.12.89", out[5].csvDate = "2089-12-31";
  out[6].date = "01.01.90", out[6].csvDate = "1990-01-01";
  // Amounts that are not numbers count as 0; a third decimal rounds.
  out[7].amount = "12,50", out[7].kopecks = 0;
  out[8].amount = "abc", out[8].kopecks = 0;
  out[9].amount = "0.005", out[9].kopecks = 1;
  out[10].amount = "-7", out[10].kopecks = -700;
  return out;
}

std::string JournalBytes(const std::vector<Known>& records) {
  std::string bytes;
  for (const Known& k : records) bytes += CliRecord(k.date, k.doc, k.customer, k.item, k.amount);
  return bytes;
}

// Each row of the CSV as "f1|f2|...|kopecks" and the sum, read back by
// Python's csv module and its decimal arithmetic.
const char* kReadCsv = R"(import csv, sys
from decimal import Decimal
encoding, delimiter = sys.argv[2], sys.argv[3]
with open(sys.argv[1], newline='', encoding=encoding) as f:
    rows = list(csv.reader(f, delimiter=delimiter))
print('|'.join(rows[0]))
total = 0
for r in rows[1:]:
    if r[0] == 'Итого':
        print('totals|' + str(int(Decimal(r[-1].replace(',', '.')) * 100)))
        continue
    k = int(Decimal(r[-1].replace(',', '.')) * 100)
    total += k
    print('|'.join(r[:-1]) + '|' + str(k))
print('sum|' + str(total))
)";

class Exports : public CliTest {};

TEST_F(Exports, CsvReadBackHasEveryRecordAndTheKopecks) {
  std::vector<Known> records = MakeJournal(500);
  Book("SELL1.BAS", JournalBytes(records) + "trailing");  // a fragment is no record
  CliResult r = Run({"export", "sales", "--format", "csv", "--output", "sales.csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The figures that are not numbers, each named with its book and record.
  EXPECT_EQ(r.err,
            "debitor: SELL1.BAS, record 8: the amount '12,50' is not a number; counted as 0\n"
            "debitor: SELL1.BAS, record 9: the amount 'abc' is not a number; counted as 0\n");

  std::string want = "date|document|customer|item|amount\n";
  long long sum = 0;
  for (const Known& k : records) {
    want += k.csvDate + "|" + k.doc + "|" + k.customer + "|" + k.item + "|" + std::to_string(k.kopecks) + "\n";
    sum += k.kopecks;
  }
  want += "sum|" + std::to_string(sum) + "\n";
  EXPECT_EQ(Python(kReadCsv, {(dir / "sales.csv").string(), "utf-8", ","}), want);
  // UTF-8 without a byte-order mark, no totals row.
  std::string bytes = Bytes(dir / "sales.csv");
  EXPECT_EQ(bytes.rfind("date,document,customer,item,amount\n", 0), 0u);
}

TEST_F(Exports, CsvForExcelHasRussianHeadsAndTheTotal) {
  std::vector<Known> records = MakeJournal(60);
  Book("SELL2.BAS", JournalBytes(records));
  CliResult r = Run({"export", "payments", "--format", "csv-excel"});
  ASSERT_EQ(r.code, 0) << r.err;
  WriteFileBytes((dir / "payments.csv").string(), r.out);
  std::string got = Python(kReadCsv, {(dir / "payments.csv").string(), "cp1251", ";"});
  long long sum = 0;
  for (const Known& k : records) sum += k.kopecks;
  EXPECT_EQ(got.substr(0, got.find('\n')), "Дата|Документ|Покупатель|Форма оплаты|Сумма");
  EXPECT_NE(got.find("\n" + records[5].doc.insert(0, "31.12.2089|") + "|"), std::string::npos) << got;
  EXPECT_NE(got.find("totals|" + std::to_string(sum) + "\nsum|" + std::to_string(sum) + "\n"), std::string::npos)
      << got;
}

TEST_F(Exports, ADictionaryIsItsNamesInFileOrder) {
  Book("salesmen.dic", CliField("Иванов, \"ООО\";", 15) + CliField("Петров", 15) + CliField("", 15) +
                           CliField("Ёлкин", 15));
  CliResult r = Run({"export", "customers", "--format", "csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "name\n\"Иванов, \"\"ООО\"\";\"\nПетров\n\"\"\nЁлкин\n");
  // A dictionary that is not there has no names.
  r = Run({"export", "goods", "--format", "csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "name\n");
}

// The interactive program's own files for the same books, made in the data
// directory by the code the screens run, then compared with the answers.
TEST_F(Exports, TxtIsTheFileTheProgramWrites) {
  int year, month, day;
  TodayHere(year, month, day);
  clock.SetToday(year, month, day);
  std::vector<Known> records = MakeJournal(40);
  Book("SELL1.BAS", JournalBytes(records));
  Book("form_opl.dic", CliField("Наличные", 15) + CliField("Карта; \"Мир\"", 15));
  CliResult listing = Run({"export", "sales"});
  CliResult printout = Run({"export", "payment-forms", "--format", "txt"});
  ASSERT_EQ(listing.code, 0) << listing.err;
  ASSERT_EQ(printout.code, 0) << printout.err;

  std::filesystem::current_path(data);
  JournalStorage journal;
  ASSERT_EQ(OpenJournal(journal, SalesJournal()), kJournalOk);
  ASSERT_EQ(RefreshJournal(journal), kJournalOk);
  ASSERT_TRUE(WriteJournalListing(journal));
  CloseJournal(journal);
  const std::string uiListing = ReadFileBytes("REPORT.TXT");

  DictionaryFile dict;
  ASSERT_EQ(OpenDictionaryFile(dict, PaymentFormsDictionary()), kDictionaryOk);
  ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
  term.Key(kEsc);  // leaves the viewer
  PrintDictionary(dict);
  CloseDictionaryFile(dict);
  const std::string uiPrintout = ReadFileBytes("REPORT.TXT");
  std::filesystem::current_path(dir);

  ASSERT_GT(uiListing.size(), 40u * 77);
  EXPECT_EQ(listing.out, uiListing);
  EXPECT_EQ(printout.out, uiPrintout);
}

TEST_F(Exports, NothingIsWrittenInTheDataDirectory) {
  Book("SELL1.BAS", JournalBytes(MakeJournal(30)));
  Book("SELL2.BAS", JournalBytes(MakeJournal(20)));
  Book("salesmen.dic", CliField("Петров", 15));
  Book("towar.dic", CliField("Гвозди", 15));
  Book("form_opl.dic", CliField("Наличные", 15));
  const auto before = DirectoryState(data);
  for (const char* book : {"sales", "payments", "customers", "goods", "payment-forms"}) {
    for (const char* format : {"txt", "csv", "csv-excel"}) {
      CliResult r = Run({"export", book, "--format", format});
      EXPECT_EQ(r.code, 0) << book << " " << format << ": " << r.err;
      EXPECT_FALSE(r.out.empty());
    }
  }
  EXPECT_EQ(DirectoryState(data), before);
}

TEST_F(Exports, TheAnswerIsWrittenAsideAndRenamed) {
  std::vector<Known> records = MakeJournal(20);
  const std::string journal = JournalBytes(records);
  Book("SELL1.BAS", journal);
  WriteFileBytes((dir / "out.txt").string(), "the older answer");
  auto state = [&] {
    auto s = DirectoryState(dir);
    s.erase("private-tmp");
    return s;
  };
  const auto before = state();

  // The answer is larger than the file size limit, the copy of the book is
  // not: the write of the answer fails part way.
  CliOptions limited;
  limited.fileSizeLimit = static_cast<long>(journal.size()) + 200;
  CliResult r = Run({"export", "sales", "--output", "out.txt"}, limited);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: cannot write " + (dir / "out.txt").string() + ": file too large\n");
  // The older answer is as it was and nothing else is left beside it.
  EXPECT_EQ(Bytes(dir / "out.txt"), "the older answer");
  EXPECT_EQ(state(), before);

  r = Run({"export", "sales", "--output", "out.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  CliResult toStdout = Run({"export", "sales"});
  EXPECT_EQ(Bytes(dir / "out.txt"), toStdout.out);
  auto after = state();
  EXPECT_EQ(after.size(), before.size());  // renamed into place, nothing aside
  EXPECT_NE(after["out.txt"], before.at("out.txt"));
}

TEST_F(Exports, XlsxAndOdsReadBackAsNumbersAndDates) {
  std::vector<Known> records = MakeJournal(80);
  Book("SELL1.BAS", JournalBytes(records));
  ASSERT_EQ(Run({"export", "sales", "--format", "xlsx", "--output", "sales.xlsx"}).code, 0);
  CliResult ods = Run({"export", "sales", "--format", "ods"});  // to a pipe
  ASSERT_EQ(ods.code, 0) << ods.err;
  WriteFileBytes((dir / "sales.ods").string(), ods.out);

  // openpyxl: the cells as the spreadsheet holds them (dates as dates,
  // amounts as numbers, the totals row a SUM formula).
  const char* readXlsx = R"(import sys, openpyxl, datetime
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(values_only=True):
    out = []
    for v in row:
        if isinstance(v, datetime.datetime): out.append(v.strftime('%Y-%m-%d'))
        elif isinstance(v, (int, float)) and not isinstance(v, bool): out.append('#' + str(round(v * 100)))
        else: out.append('' if v is None else str(v))
    print('|'.join(out))
)";
  std::string want = "Дата|Документ|Покупатель|Товар или услуга|Сумма\n";
  for (const Known& k : records)
    want += k.csvDate + "|" + k.doc + "|" + k.customer + "|" + k.item + "|#" + std::to_string(k.kopecks) + "\n";
  EXPECT_EQ(Python(readXlsx, {(dir / "sales.xlsx").string()}), want + "Итого||||=SUM(E2:E81)\n");

  // LibreOffice: the ODS converted to CSV, with the totals row computed.
  std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
  std::string convert = "cd " + dir.string() + " && soffice --headless " + profile +
                        " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false' "
                        "--outdir lo sales.ods >/dev/null 2>&1";
  ASSERT_EQ(system(convert.c_str()), 0);
  // It writes a date cell as MM/DD/YYYY and a number with a decimal comma.
  const char* readCsv = R"(import csv, sys, re
from decimal import Decimal
for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):
    m = re.fullmatch(r'(\d\d)/(\d\d)/(\d{4})', r[0])
    if m: r[0] = m[3] + '-' + m[1] + '-' + m[2]
    print(r[0] + '|' + str(int(Decimal(r[4].replace(',', '.')) * 100)) if r[0] == 'Итого' else '|'.join(r[:4]))
)";
  std::string got = Python(readCsv, {(dir / "lo" / "sales.csv").string()});
  long long sum = 0;
  std::string rows;
  for (const Known& k : records) {
    sum += k.kopecks;
    rows += k.csvDate + "|" + k.doc + "|" + k.customer + "|" + k.item + "\n";
  }
  EXPECT_EQ(got, "Дата|Документ|Покупатель|Товар или услуга\n" + rows + "Итого|" + std::to_string(sum) + "\n");
}

TEST_F(Exports, ABinaryFormatRefusesATerminal) {
  Book("salesmen.dic", CliField("Петров", 15));
  CliOptions terminal;
  terminal.stdoutTerminal = true;
  for (const char* format : {"xlsx", "ods"}) {
    CliResult r = Run({"export", "customers", "--format", format}, terminal);
    EXPECT_EQ(r.code, 1) << format;
    EXPECT_EQ(r.err, "debitor: this format is binary and standard output is a terminal: name a file with --output\n");
    EXPECT_EQ(r.out, "") << format;
  }
  // Text goes to the terminal.
  CliResult r = Run({"export", "customers", "--format", "csv"}, terminal);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "name\r\nПетров\r\n");
}

// SIGTERM in the middle of an answer written aside: the process dies of it,
// and neither the file written aside nor the private copy of the books is
// left (the fixture checks the private TMPDIR is empty).
TEST_F(Exports, ASignalLeavesNothingBehind) {
  Book("SELL1.BAS", JournalBytes(MakeJournal(100000)));
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    execl(DEBITOR_BINARY, DEBITOR_BINARY, "--data", data.c_str(), "export", "sales", "--format", "xlsx", "--output",
          (dir / "out.xlsx").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The answer is being written once its file beside the name is there.
  auto aside = [&] {
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind(".out.xlsx.", 0) == 0) return true;
    return false;
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!aside() && std::chrono::steady_clock::now() < end) usleep(1000);
  ASSERT_TRUE(aside());
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the answer was complete before the signal";
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(aside());
  EXPECT_FALSE(std::filesystem::exists(dir / "out.xlsx"));
}

TEST_F(Exports, AFullStandardOutputIsAFailure) {
  Book("salesmen.dic", CliField("Петров", 15));
  CliOptions full;
  full.stdoutPath = "/dev/full";
  CliResult r = Run({"export", "customers"}, full);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: cannot write the standard output: no space left on the device\n");
}

}  // namespace
}  // namespace debitor::test
