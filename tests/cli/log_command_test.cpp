// The change log and the books' check on the command line: the log as CSV
// with its filters, --verify's exit codes and the entry it names, and check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "upkeep/backup.h"

namespace debitor::test {
namespace {

class LogCommand : public CliTest {
 protected:
  // Makes the changes in the data directory as the window does, with the
  // machine test's log session.
  void InBooks(const std::function<void(DictionaryFile&)>& changes) {
    // The dictionary is opened by its descriptor, with no path, so the books are found through the
    // current directory. That belongs to the whole process and is put back at the end, since the
    // tests use it too.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(data);
    DictionaryFile dict;
    ASSERT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryOk);
    ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
    // The changes run between the refresh and the close, on an open dictionary whose entries are
    // loaded.
    changes(dict);
    CloseDictionaryFile(dict);
    std::filesystem::current_path(here);
  }
  // InsertDictionaryEntry takes no word: it inserts what stands in WorkEntry, so the field is
  // copied there first. The new name goes to its place in the order, not to the end.
  static void Add(DictionaryFile& dict, const char* word) {
    std::string e = CliField(word, 15);
    std::copy(e.begin(), e.end(), dict.WorkEntry.begin());
    ASSERT_EQ(InsertDictionaryEntry(dict), kDictionaryOk);
  }
};

TEST_F(LogCommand, TheLogAsCsvWithItsFilters) {
  Book("salesmen.dic", CliField("Альфа", 15) + CliField("Гамма", 15));
  InBooks([](DictionaryFile& d) {
    Add(d, "Бета");
    // Entry 0 is still Альфа after Бета went in, because the names stay sorted. The log must
    // therefore show Альфа as what the deletion removed.
    ASSERT_TRUE(ReadDictionaryEntry(d, 0));
    ASSERT_EQ(DeleteDictionaryEntry(d, 0), kDictionaryOk);
  });
  const std::string head = "time,user,book,operation,before,after,terminal,entry,undoes\n";
  // An insertion has nothing before it and a deletion nothing after it, so one of the two columns
  // is empty in each row. The comma at the end is the empty undoes column.
  const std::string first = "2026-12-30T13:00:00+03:00,operator,salesmen.dic,insert,,Бета,/dev/pts/3,1,\n";
  const std::string second = "2026-12-30T13:00:00+03:00,operator,salesmen.dic,delete,Альфа,,/dev/pts/3,2,\n";
  // The book is matched without regard to case. Both date bounds are inclusive: from and to
  // 30.12.2026 keep entries made at 13:00 that day. A filter that matches nothing still answers
  // the heading with code 0.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"log", "--format", "csv"}, head + first + second},
      {{"log", "--format", "csv", "--book", "SALESMEN.DIC"}, head + first + second},
      {{"log", "--format", "csv", "--book", "SELL1.BAS"}, head},
      {{"log", "--format", "csv", "--from", "30.12.2026", "--to", "2026-12-30"}, head + first + second},
      {{"log", "--format", "csv", "--from", "31.12.2026"}, head},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    CliResult r = Run(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  // The txt answer: each entry with its records in the program's own CP866.
  CliResult txt = Run({"log"});
  EXPECT_EQ(txt.code, 0) << txt.err;
  // The expected words are converted by Cp because this source is UTF-8 and the txt answer is not.
  EXPECT_NE(txt.out.find(Cp("   было:  Альфа")), std::string::npos);
  EXPECT_NE(txt.out.find(Cp("   salesmen.dic  добавление")), std::string::npos);
  // A book that is not one is the command line's fault.
  EXPECT_EQ(Run({"log", "--book", "notes.txt"}).code, 2);
}

TEST_F(LogCommand, VerifyAndCheckSayWhatDoesNotHold) {
  Book("salesmen.dic", CliField("Альфа", 15) + CliField("Гамма", 15));
  InBooks([](DictionaryFile& d) {
    Add(d, "Бета");
    Add(d, "Дельта");
  });
  // The book as the log's last entry leaves it. It is changed below to break the check and put
  // back later, so that the last check finds no fault in it.
  const std::string start = Bytes(data / "salesmen.dic");
  CliResult ok = Run({"log", "--verify"});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "CHANGES.LOG: 2 entries; the chain is whole and the books are as it ends\n");
  EXPECT_EQ(Run({"check"}).code, 0);
  EXPECT_EQ(Run({"check"}).out, "");

  // The book changed behind the log's back: both say so, naming the entry.
  std::string changed = start;
  // One byte is overwritten and the length stays the same, so only a comparison of contents can
  // notice it. Entry 2, the insertion of Дельта, is named as the last one for this book.
  changed[1] = 'x';
  Book("salesmen.dic", changed);
  CliResult bad = Run({"log", "--verify"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "") << "the findings are on stdout, nothing more to say";
  // rfind from position 0 tests for a prefix; the wording after the colon is left open.
  EXPECT_EQ(bad.out.rfind("CHANGES.LOG: entry 2 (2026-12-30T13:00:00+03:00, salesmen.dic, insert): ", 0), 0u) << bad.out;
  CliResult check = Run({"check"});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.err, "");
  EXPECT_NE(check.out.find("CHANGES.LOG: entry 2 "), std::string::npos) << check.out;

  // The books' own faults, each a line naming the file and the record.
  Book("salesmen.dic", start);
  // Records count from 1. The second Груша equals the one before it, so it is reported as a
  // duplicate and not as out of order, and the three bytes after three whole entries become record
  // 4.
  Book("towar.dic", CliField("Ябло", 15) + CliField("Груша", 15) + CliField("Груша", 15) + "abc");
  // Record 2 has two faults and gets two lines. Record 3 has no valid date, so it is reported for
  // that and not for its place in the order.
  Book("SELL1.BAS", CliRecord("02.01.26", "1", "Альфа", "Товар", "10.00") +
                        CliRecord("01.01.26", "2", "Альфа", "Товар", "12,50") +
                        CliRecord("31.02.26", "3", "Альфа", "Товар", "1.00"));
  // The safety copy is reported even though SELL2.BAS itself is not there.
  Book("SELL2.BAS.undo", "left");
  check = Run({"check"});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.err, "");
  // The whole text is compared, so it also proves that the restored salesmen.dic gets no line and
  // that books without log entries are not held against the log.
  EXPECT_EQ(check.out,
            "SELL1.BAS: record 2: dated '01.01.26', before record 1 of '02.01.26': out of date order\n"
            "SELL1.BAS: record 2: the amount '12,50' is not a number\n"
            "SELL1.BAS: record 3: the date '31.02.26' is not a date\n"
            "SELL2.BAS.undo: a safety copy left behind: a change of SELL2.BAS was cut off (the next start of "
            "the program undoes it)\n"
            "towar.dic: record 2: 'Груша' comes after 'Ябло': out of order\n"
            "towar.dic: record 3: 'Груша' is there twice (as record 2)\n"
            "towar.dic: record 4: a trailing fragment of 3 bytes (not a whole entry)\n");
}

}  // namespace
}  // namespace debitor::test

namespace debitor::test {
namespace {

TEST_F(LogCommand, BackupListAndRestore) {
  Book("salesmen.dic", CliField("Альфа", 15) + CliField("Гамма", 15));
  Book("SELL1.BAS", CliRecord("02.01.26", "1", "Альфа", "Товар", "10.00"));
  InBooks([](DictionaryFile& d) { Add(d, "Бета"); });
  {
    // MakeSnapshot is given a date and no directory: it works on the books of the current
    // directory and puts its archives in backup/ below it.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(data);
    ASSERT_EQ(MakeSnapshot("2026-12-29"), SnapshotResult::Made);
    ASSERT_EQ(MakeSnapshot("2026-12-30"), SnapshotResult::Made);
    std::filesystem::current_path(here);
  }
  CliResult list = Run({"backup", "list"});
  EXPECT_EQ(list.code, 0) << list.err;
  // The size of a compressed archive is read from the file, as it is not a figure to fix in the
  // test.
  const std::string size30 = std::to_string(std::filesystem::file_size(data / "backup/books-2026-12-30.tar.zst"));
  // The newest snapshot comes first, though it was made last. The numbers after the names count
  // records: three customers are the two written by Book and the one inserted, and only that
  // insertion is in the log.
  EXPECT_EQ(list.out.substr(0, list.out.find('\n') + 1),
            "books-2026-12-30.tar.zst  2026-12-30  " + size30 + "  SELL1.BAS 1  salesmen.dic 3  CHANGES.LOG 1\n");
  EXPECT_NE(list.out.find("\nbooks-2026-12-29.tar.zst  2026-12-29  "), std::string::npos) << list.out;

  CliResult restored = Run({"backup", "restore", "books-2026-12-30.tar.zst", "--to", "copy"});
  EXPECT_EQ(restored.code, 0) << restored.err;
  for (const char* f : {"SELL1.BAS", "salesmen.dic", "CHANGES.LOG"})
    EXPECT_EQ(Bytes(dir / "copy" / f), Bytes(data / f)) << f;
  // The same command again: the first run filled the directory, and a restore must not write over
  // books.
  CliResult again = Run({"backup", "restore", "books-2026-12-30.tar.zst", "--to", "copy"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("holds books already"), std::string::npos) << again.err;
  EXPECT_EQ(Run({"backup", "restore", "books-2026-12-30.tar.zst"}).code, 2);
}

}  // namespace
}  // namespace debitor::test
