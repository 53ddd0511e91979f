// The journal listing: REPORT.TXT byte for byte, its failures, and the viewer
// that shows it under the journal's title.
#include "journals/journal_listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "common/cp866.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "journal_screen_fixture.h"
#include "journals/journal_storage.h"
#include "support/readback.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

class JournalListing : public MachineTest {
 protected:
  JournalListing() { clock.SetToday(2026, 3, 5); }
  ~JournalListing() override { CloseJournal(journal); }

  // The journal file written and opened as the browser opens it, with a mask
  // when one is given.
  void Open(const JournalDescriptor& d, const std::vector<std::string>& records, const MaskFilter* mask = nullptr) {
    WriteFileBytes(d.FileName, Join(records));
    ASSERT_EQ(OpenJournal(journal, d), kJournalOk);
    if (mask) journal.Mask = *mask;
    ASSERT_EQ(RefreshJournal(journal), kJournalOk);
  }

  JournalStorage journal;

  // A line of 75 characters: blanks with text placed at 1-based positions.
  static std::string Placed(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string line(75, ' ');
    for (const auto& [position, text] : texts) line.replace(static_cast<size_t>(position - 1), text.size(), text);
    return line;
  }
  // A row of the table: fill between separators at 1, 10, 25, 41, 57, 75.
  static std::string Rule(char fill, char left, char junction, char right) {
    std::string line(75, fill);
    for (int at : {10, 25, 41, 57}) line[static_cast<size_t>(at - 1)] = junction;
    line[0] = left;
    line[74] = right;
    return line;
  }
  // A row of the sales listing: the record's fields between the bars (the
  // document in 14 places).
  static std::string Row(const char* date, const std::string& doc, const char* customer, const char* item,
                         const char* amount) {
    const char bar = '\xB3';
    return std::string(1, bar) + JField(date, 8) + bar + doc + bar + JField(customer, 15) + bar + JField(item, 15) +
           bar + JField(amount, 17) + bar;
  }
  // The lines of a sales listing printed on 05.03.2026 with these rows.
  static std::vector<std::string> SalesListing(const std::vector<std::string>& rows) {
    const char bar = '\xB3';
    std::vector<std::string> lines = {
        Placed({{26, Cp("Закуплено товаров, услуг")}}),
        Placed({}),
        Placed({{2, Cp("Распечатка за:")}, {17, "05.03.2026"}}),
        Rule('\xC4', '\xDA', '\xC2', '\xBF'),
        Rule(' ', bar, bar, bar).replace(4, 4, Cp("Дата")).replace(14, 5, Cp("Номер")).replace(28, 10, Cp("Покупатель"))
            .replace(45, 5, Cp("Товар")).replace(62, 5, Cp("Сумма")),
        Rule(' ', bar, bar, bar).replace(12, 9, Cp("документа")).replace(44, 8, Cp("(Услуга)")),
        Rule('\xC4', '\xC3', '\xC5', '\xB4'),
    };
    lines.insert(lines.end(), rows.begin(), rows.end());
    lines.push_back(Rule('\xC4', '\xC0', '\xC1', '\xD9'));
    return lines;
  }
};

TEST_F(JournalListing, ThreeRecordsMakeElevenLines) {
  Open(SalesJournal(), {JRecord("01.03.98", "A-1", "Иванов", "Гвозди", "10.00"),
                        JRecord("05.03.98", "123456789012345", "Петров", "Доски", "1250.00"),
                        JRecord("07.03.98", "B-7", "Сидоров", "Краска", "0.50")});
  ASSERT_TRUE(WriteJournalListing(journal));
  EXPECT_EQ(ReportHandle(), kNoFile);
  const std::string file = ReadFileBytes("REPORT.TXT");
  ASSERT_EQ(file.size(), 847u);

  const std::vector<std::string> want = SalesListing({
      Row("01.03.98", JField("A-1", 14), "Иванов", "Гвозди", "10.00"),
      Row("05.03.98", std::string("1234567890123") + '\x1A', "Петров", "Доски", "1250.00"),
      Row("07.03.98", JField("B-7", 14), "Сидоров", "Краска", "0.50"),
  });
  for (size_t i = 0; i < want.size(); ++i) {
    std::string line = file.substr(i * 77, 77);
    EXPECT_EQ(line.substr(75), "\r\n") << i + 1;
    EXPECT_EQ(line.substr(0, 75), want[i]) << "line " << i + 1 << "\n" << U(line.substr(0, 75)) << "\n" << U(want[i]);
  }
}

TEST_F(JournalListing, PaymentsHeadingsAndAnEmptyList) {
  Open(PaymentsJournal(), {});
  ASSERT_TRUE(WriteJournalListing(journal));
  const std::string file = ReadFileBytes("REPORT.TXT");
  ASSERT_EQ(file.size(), 8u * 77);
  EXPECT_EQ(file.substr(0, 75), Placed({{26, Cp("Оплачено за товар, услугу")}}));
  EXPECT_EQ(file.substr(4 * 77 + 45, 5), Cp("Форма"));
  EXPECT_EQ(file.substr(5 * 77 + 45, 6), Cp("оплаты"));
  EXPECT_EQ(file.substr(7 * 77, 75), Rule('\xC4', '\xC0', '\xC1', '\xD9'));
}

TEST_F(JournalListing, ShownInTheViewerUnderTheJournalsTitle) {
  Open(PaymentsJournal(), {JRecord("01.03.98", "A-1", "Иванов", "Гвозди", "10.00")});
  std::string title, firstRecord;
  term.Action([&] {
    title = ScreenText(0, 0, 25);
    firstRecord = ScreenText(8, 0, 20);
  });
  term.Key(keys::kEsc);
  Cells before = ScreenCells();
  PrintJournalListing(journal);
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_EQ(title, "Оплачено за товар, услугу");
  EXPECT_EQ(firstRecord, "│01.03.98│A-1       ");
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ReportHandle(), kNoFile);
}

TEST_F(JournalListing, AFileThatCannotBeMadeGivesTheMessageAndNoViewer) {
  Open(SalesJournal(), {});
  std::filesystem::create_directory("REPORT.TXT");
  std::string seen;
  ExpectMessage(term, seen);
  PrintJournalListing(journal);
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Выход"), std::string::npos) << seen;  // no viewer came up
  EXPECT_EQ(ReportHandle(), kNoFile);
}

// REPORT.TXT that is another name of a book (a link left by a copy or a
// restore) is refused: the book keeps its bytes, and the open journal too.
TEST_F(JournalListing, AListingFileThatIsAnotherNameOfABookIsNotCut) {
  struct Case {
    const char* target;
    bool symbolic;
  };
  for (const Case& c : {Case{"towar.dic", false}, Case{"SELL1.BAS", true}, Case{"salesmen.dic", true}}) {
    SCOPED_TRACE(c.target);
    CloseJournal(journal);
    std::filesystem::remove("REPORT.TXT");
    WriteFileBytes("towar.dic", JField("Гвозди", 15));
    WriteFileBytes("salesmen.dic", JField("Иванов", 15));
    Open(SalesJournal(), {JRecord("01.03.98", "A-1", "Иванов", "Гвозди", "10.00")});
    const std::string before = ReadFileBytes(c.target);
    if (c.symbolic) std::filesystem::create_symlink(c.target, "REPORT.TXT");
    else std::filesystem::create_hard_link(c.target, "REPORT.TXT");
    std::string seen;
    ExpectMessage(term, seen);
    PrintJournalListing(journal);
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << seen;
    EXPECT_EQ(ReadFileBytes(c.target), before);
    EXPECT_EQ(ReportHandle(), kNoFile);
  }
}

TEST_F(JournalListing, AMaskedListingHoldsOnlyTheShownRecordsInJournalOrder) {
  std::vector<std::string> records;
  for (int i = 0; i < 40; ++i)
    records.push_back(JRecord("01.03.98", std::to_string(i), i % 3 == 0 ? "Иванов" : "Петров", "Гвозди", "1.00"));
  MaskFilter mask;
  mask.InForce = true;
  mask.TextCount = 1;
  mask.TextConditions[0].Field = 3;
  mask.TextConditions[0].Width = 15;
  const std::string word = JField("Иванов", 15);
  std::memcpy(mask.TextConditions[0].Value.data(), word.data(), 15);
  Open(SalesJournal(), records, &mask);
  ASSERT_EQ(journal.ShownCount, 14);
  ASSERT_TRUE(WriteJournalListing(journal));
  const std::string file = ReadFileBytes("REPORT.TXT");
  ASSERT_EQ(file.size(), (8u + 14u) * 77);
  for (int k = 0; k < 14; ++k)
    EXPECT_EQ(file.substr(static_cast<size_t>(7 + k) * 77 + 10, 3), JField(std::to_string(3 * k), 3)) << k;
}

// The viewer's export of a listing: the shown records (a mask in force) as
// rows of their fields, the dates as dates, a date that is not valid as it
// stands, the amounts in kopecks summed in the totals row.
TEST_F(JournalListing, TheViewersExportWritesTheShownRecordsAsRows) {
  MaskFilter mask;
  mask.InForce = true;
  mask.TextCount = 1;
  mask.TextConditions[0].Field = 3;
  mask.TextConditions[0].Width = 15;
  const std::string word = JField("Иванов", 15);
  std::memcpy(mask.TextConditions[0].Value.data(), word.data(), 15);
  Open(PaymentsJournal(),
       {JRecord("01.03.98", "П-1", "Иванов", "Наличные", "10.05"), JRecord("02.03.98", "П-2", "Петров", "Банк", "7.00"),
        JRecord("31.02.98", "П;3", "Иванов", "Банк \"Б\"", "1250.50"), JRecord("04.03.98", "П-4", "Иванов", "Банк", "x")},
       &mask);
  term.Key(keys::kF2);
  term.Key(keys::kEnter);  // from the name to the buttons: "CSV для Excel"
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);  // the message closed
  term.Key(keys::kEsc);
  PrintJournalListing(journal);
  Rows rows = ReadCsvWithPython("REPORT.CSV", "cp1251", ';');
  EXPECT_EQ(rows, (Rows{{"Дата", "Документ", "Покупатель", "Форма оплаты", "Сумма"},
                        {"01.03.1998", "П-1", "Иванов", "Наличные", "10,05"},
                        {"31.02.98", "П;3", "Иванов", "Банк \"Б\"", "1250,50"},
                        {"04.03.1998", "П-4", "Иванов", "Банк", "0,00"},
                        {"Итого", "", "", "", "1260,55"}}));
}

// Every read and write of a listing long enough for several blocks failing
// in turn, and a crash at every write: either the whole listing, or one
// message with the file closed and no viewer; the journal is never touched.
TEST_F(JournalListing, EveryFailureStopsTheListingCleanly) {
  std::vector<std::string> records;
  for (int i = 0; i < 2000; ++i) records.push_back(JRecord("01.03.98", std::to_string(i), "Иванов", "Гвозди", "1.00"));
  const std::string journalBytes = Join(records);
  WriteFileBytes("SELL1.BAS", journalBytes);
  // The listing as it must come out, written out here line by line.
  std::vector<std::string> rows;
  for (int i = 0; i < 2000; ++i) rows.push_back(Row("01.03.98", JField(std::to_string(i), 14), "Иванов", "Гвозди", "1.00"));
  std::string clean;
  for (const std::string& line : SalesListing(rows)) clean += line + "\r\n";
  std::string seen;
  bool refreshed = false;
  SweepCounts counts = Sweep(
      [&] {
        WriteFileBytes("SELL1.BAS", journalBytes);
        std::filesystem::remove("REPORT.TXT");
      },
      [&] {
        seen.clear();
        refreshed = false;
        if (OpenJournal(journal, SalesJournal()) != kJournalOk || RefreshJournal(journal) != kJournalOk) return false;
        refreshed = true;
        // A message, if one comes, is kept and closed.
        term.Action([&] {
          seen = WholeScreen();
          term.Key(keys::kEnter);
        });
        const bool listed = WriteJournalListing(journal);
        term.DropScript();
        CloseJournal(journal);
        return listed;
      },
      [&](const SweepRun& run) {
        EXPECT_EQ(ReportHandle(), kNoFile) << run.Name();
        EXPECT_EQ(ScreenSaveDepth(), 1) << run.Name();
        EXPECT_EQ(ReadFileBytes("SELL1.BAS"), journalBytes) << run.Name();
        if (run.succeeded) {
          // (A listing is not made durable: a power cut may take it away.)
          if (!IsPowerLoss(run.fault)) {
            EXPECT_EQ(ReadFileBytes("REPORT.TXT"), clean) << run.Name();
          }
          EXPECT_TRUE(seen.empty()) << run.Name();
        } else if (refreshed) {
          EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << run.Name();
          // A listing that stopped keeps no disk space (the full disk's
          // writes, the cut among them, all fail here).
          if (!run.crashed() && run.fault != SweepFault::FullDisk && std::filesystem::exists("REPORT.TXT")) {
            EXPECT_EQ(std::filesystem::file_size("REPORT.TXT"), 0u) << run.Name();
          }
        }
      });
  EXPECT_EQ(clean.size(), 2008u * 77);
  EXPECT_GE(counts.writes, 3);
  EXPECT_GT(counts.faulted, 0);
}

}  // namespace
}  // namespace debitor::test
