// The journal storage: opening and closing with the index, the refresh with
// and without a mask, placement by date, delete and edit with the index
// checked before they act, the acceptance checks, and the sweeps of insert,
// delete, edit and the refresh through every failed and crashed read and write.
#include "journals/journal_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_rewrite.h"
#include "journal_screen_fixture.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

const char* const kJournal = "SELL1.BAS";
using Records = std::vector<std::string>;

std::string R(const char* date, const char* doc = "N-1", const char* customer = "Иванов",
              const char* amount = "100.00", const char* item = "Товар") {
  return JRecord(date, doc, customer, item, amount);
}

Records FileRecords() {
  std::string bytes = ReadFileBytes(kJournal);
  Records r;
  for (size_t i = 0; i + 70 <= bytes.size(); i += 70) r.push_back(bytes.substr(i, 70));
  return r;
}

// The dates of the records, for readable failures.
std::vector<std::string> Dates(const Records& records) {
  std::vector<std::string> d;
  for (const std::string& r : records) d.push_back(r.substr(0, 8) + "/" + U(r.substr(8, 5)));
  return d;
}

class JournalStorageTest : public MachineTest {
 protected:
  void Open() {
    ASSERT_EQ(OpenJournal(j, SalesJournal()), kJournalOk);
    ASSERT_EQ(RefreshJournal(j), kJournalOk);
  }
  void SetWork(const std::string& record) { std::memcpy(j.WorkRecord.data(), record.data(), 70); }
  std::string Read() const { return std::string(reinterpret_cast<const char*>(j.ReadRecord.data()), 70); }
  // Every shown record through the index.
  Records Shown() {
    Records r;
    for (int32_t n = 0; n < j.ShownCount; ++n) {
      EXPECT_TRUE(ReadShownRecord(j, n)) << n;
      r.push_back(Read());
    }
    return r;
  }
  ~JournalStorageTest() override { CloseJournal(j); }

  JournalStorage j;
};

TEST_F(JournalStorageTest, InsertPlacesByDate) {
  struct Case {
    const char* name;
    Records start;
    std::string record;
    int32_t place;
  };
  const Case cases[] = {
      {"after the same date, before a later one", {R("01.03.98"), R("05.03.98"), R("07.03.98")}, R("05.03.98", "new"), 2},
      {"01.01.00 after 31.12.99", {R("31.12.99"), R("02.01.00")}, R("01.01.00", "new"), 1},
      {"first", {R("05.03.98"), R("07.03.98")}, R("01.01.98", "new"), 0},
      {"last", {R("05.03.98"), R("07.03.98")}, R("31.12.98", "new"), 2},
      {"an empty file", {}, R("05.03.98", "new"), 0},
      {"31.12.89 is 2089, after 01.01.90", {R("01.01.90"), R("01.01.95")}, R("31.12.89", "new"), 2},
      {"before the first later one met, in an unsorted file", {R("07.03.98"), R("01.03.98")}, R("05.03.98", "new"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kJournal, Join(c.start));
    Open();
    SetWork(c.record);
    ASSERT_EQ(InsertJournalRecord(j), kJournalOk);
    Records expected = c.start;
    expected.insert(expected.begin() + c.place, c.record);
    EXPECT_EQ(Dates(FileRecords()), Dates(expected));
    EXPECT_EQ(j.ShownCount, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(j.Located, c.place);  // the new record is current
    EXPECT_EQ(Shown(), expected);
    CloseJournal(j);
  }
}

TEST_F(JournalStorageTest, DeleteAndWhatBecomesCurrent) {
  const Records three = {R("01.03.98", "A"), R("05.03.98", "B"), R("07.03.98", "C")};
  struct Case {
    const char* name;
    Records start;
    int32_t n;
    int32_t located;
  };
  const Case cases[] = {
      {"the middle: the former third is current", three, 1, 1},
      {"the first", three, 0, 0},
      {"the last: the new last is current", three, 2, 1},
      {"the only one", {R("01.03.98")}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kJournal, Join(c.start));
    Open();
    ASSERT_TRUE(ReadShownRecord(j, c.n));
    ASSERT_EQ(DeleteShownRecord(j, c.n), kJournalOk);
    Records expected = c.start;
    expected.erase(expected.begin() + c.n);
    EXPECT_EQ(FileRecords(), expected);
    EXPECT_EQ(ReadFileBytes(kJournal).size(), 70 * expected.size());
    EXPECT_FALSE(ReadShownRecord(j, 0));  // the index is stale until the refresh
    ASSERT_EQ(RefreshJournal(j), kJournalOk);
    EXPECT_EQ(j.Located, c.located);
    CloseJournal(j);
  }
}

TEST_F(JournalStorageTest, DeletingTheLastShownUnderAMaskMakesThePreviousShownCurrent) {
  // Иванов's records are shown; the last of them is not the last of the file.
  WriteFileBytes(kJournal, Join({R("01.03.98", "A"), R("02.03.98", "B", "Петров"), R("03.03.98", "C"),
                                 R("04.03.98", "D", "Петров"), R("05.03.98", "E"), R("06.03.98", "F", "Петров")}));
  ASSERT_EQ(OpenJournal(j, SalesJournal()), kJournalOk);
  j.Mask.InForce = true;
  j.Mask.TextCount = 1;
  j.Mask.TextConditions[0].Field = 3;
  j.Mask.TextConditions[0].Width = 15;
  std::string who = JField("Иванов", 15);
  std::memcpy(j.Mask.TextConditions[0].Value.data(), who.data(), 15);
  ASSERT_EQ(RefreshJournal(j), kJournalOk);
  ASSERT_EQ(j.ShownCount, 3);
  ASSERT_TRUE(ReadShownRecord(j, 2));
  ASSERT_EQ(DeleteShownRecord(j, 2), kJournalOk);
  ASSERT_EQ(RefreshJournal(j), kJournalOk);
  EXPECT_EQ(j.ShownCount, 2);
  EXPECT_EQ(j.Located, 1);
  ASSERT_TRUE(ReadShownRecord(j, 1));
  EXPECT_EQ(Read(), R("03.03.98", "C"));
  // The middle one shown: the next shown (not the next in the file) is current.
  ASSERT_TRUE(ReadShownRecord(j, 0));
  ASSERT_EQ(DeleteShownRecord(j, 0), kJournalOk);
  ASSERT_EQ(RefreshJournal(j), kJournalOk);
  EXPECT_EQ(j.Located, 0);
  ASSERT_TRUE(ReadShownRecord(j, 0));
  EXPECT_EQ(Read(), R("03.03.98", "C"));
  EXPECT_EQ(FileRecords().size(), 4u);
}

TEST_F(JournalStorageTest, AnEditMovesTheRecordToItsNewDate) {
  const Records start = {R("01.03.98", "A"), R("05.03.98", "B"), R("05.03.98", "C"), R("07.03.98", "D")};
  struct Case {
    const char* name;
    int32_t n;
    std::string edited;
    Records expected;
    int32_t located;
  };
  const Case cases[] = {
      {"the only record of its date moves behind all up to its new date", 0, R("06.03.98", "A"),
       {R("05.03.98", "B"), R("05.03.98", "C"), R("06.03.98", "A"), R("07.03.98", "D")}, 2},
      {"to the end", 1, R("31.12.98", "B"), {R("01.03.98", "A"), R("05.03.98", "C"), R("07.03.98", "D"), R("31.12.98", "B")},
       3},
      {"to the start", 3, R("01.01.98", "D"), {R("01.01.98", "D"), R("01.03.98", "A"), R("05.03.98", "B"), R("05.03.98", "C")},
       0},
      {"the same date goes after the others of that date", 1, R("05.03.98", "B2"),
       {R("01.03.98", "A"), R("05.03.98", "C"), R("05.03.98", "B2"), R("07.03.98", "D")}, 2},
      {"another field only", 3, R("07.03.98", "D", "Петров"),
       {R("01.03.98", "A"), R("05.03.98", "B"), R("05.03.98", "C"), R("07.03.98", "D", "Петров")}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kJournal, Join(start));
    Open();
    ASSERT_TRUE(ReadShownRecord(j, c.n));
    SetWork(c.edited);
    ASSERT_EQ(ReplaceShownRecord(j, c.n), kJournalOk);
    EXPECT_EQ(Dates(FileRecords()), Dates(c.expected));
    EXPECT_EQ(FileRecords(), c.expected);
    EXPECT_EQ(j.Located, c.located);
    CloseJournal(j);
  }
}

TEST_F(JournalStorageTest, NoChangeActsOnAnIndexEntryThatDoesNotMatchTheJournal) {
  const Records start = {R("01.03.98", "A"), R("05.03.98", "B"), R("07.03.98", "C")};
  struct Case {
    const char* name;
    std::function<void(JournalStorage&)> spoil;
  };
  const Case cases[] = {
      {"the browser read another record", [](JournalStorage& s) { s.ReadRecord[9] = 'x'; }},
      {"the entry points elsewhere", [](JournalStorage& s) {
         FileSeek(s.IndexHandle, 4);
         uint8_t e[4] = {140, 0, 0, 0};  // the offset of record C
         FileWrite(s.IndexHandle, 4, e);
       }},
      {"the entry points inside a record", [](JournalStorage& s) {
         FileSeek(s.IndexHandle, 4);
         uint8_t e[4] = {71, 0, 0, 0};
         FileWrite(s.IndexHandle, 4, e);
       }},
      {"the entry points behind the journal", [](JournalStorage& s) {
         FileSeek(s.IndexHandle, 4);
         uint8_t e[4] = {0, 1, 0, 0};
         FileWrite(s.IndexHandle, 4, e);
       }},
      {"the journal changed since the refresh", [](JournalStorage& s) {
         FileSeekEnd(s.Handle);
         FileWrite(s.Handle, 70, R("31.12.98", "Z").data());
       }},
      {"the index was never built", [](JournalStorage& s) { s.IndexValid = false; }},
  };
  for (bool edit : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (edit ? ", edit" : ", delete"));
      WriteFileBytes(kJournal, Join(start));
      Open();
      ASSERT_TRUE(ReadShownRecord(j, 1));
      c.spoil(j);
      const std::string before = ReadFileBytes(kJournal);
      SetWork(R("06.03.98", "E"));
      EXPECT_EQ(edit ? ReplaceShownRecord(j, 1) : DeleteShownRecord(j, 1), kJournalIoError);
      EXPECT_EQ(ReadFileBytes(kJournal), before);
      EXPECT_EQ(j.Handle, kNoFile);
      EXPECT_EQ(j.IndexHandle, kNoFile);
      CloseJournal(j);
    }
  }
}

TEST_F(JournalStorageTest, TheIndexHoldsOneOffsetPerShownRecordAndIsNeverShortened) {
  WriteFileBytes(kJournal, Join({R("01.03.98"), R("05.03.98", "N-2", "Петров"), R("07.03.98")}) + "frag");
  Open();
  EXPECT_EQ(j.ShownCount, 3);  // the fragment is no record
  EXPECT_EQ(ReadFileBytes(kIndexFileName), std::string("\0\0\0\0\x46\0\0\0\x8c\0\0\0", 12));
  // A mask that shows the first and the last: the entries of the longer
  // index stay behind the two that count.
  j.Mask.InForce = true;
  j.Mask.TextCount = 1;
  j.Mask.TextConditions[0].Field = 3;
  j.Mask.TextConditions[0].Width = 15;
  std::string who = JField("ИВАНОВ", 15);
  std::memcpy(j.Mask.TextConditions[0].Value.data(), who.data(), 15);
  ASSERT_EQ(RefreshJournal(j), kJournalOk);
  EXPECT_EQ(j.ShownCount, 2);
  EXPECT_EQ(ReadFileBytes(kIndexFileName), std::string("\0\0\0\0\x8c\0\0\0\x8c\0\0\0", 12));
  EXPECT_EQ(Shown(), (Records{R("01.03.98"), R("07.03.98")}));
  EXPECT_FALSE(ReadShownRecord(j, 2));
  // The last equal record is the one located.
  SetWork(R("07.03.98"));
  ASSERT_EQ(RefreshJournal(j), kJournalOk);
  EXPECT_EQ(j.Located, 1);
  CloseJournal(j);
  EXPECT_EQ(ReadFileBytes(kIndexFileName), "");  // emptied at the end
}

// The pass over the shown records that the listing makes: the same records
// as ReadShownRecord gives one by one, across index blocks and journal
// buffers, and nothing from an index that no longer matches the journal.
TEST_F(JournalStorageTest, ThePassOverTheShownRecords) {
  Records all;
  for (int i = 0; i < 60000; ++i) all.push_back(R("01.03.98", std::to_string(i).c_str(), i % 3 ? "Петров" : "Иванов"));
  WriteFileBytes(kJournal, Join(all));
  Open();
  j.Mask.InForce = true;
  j.Mask.TextCount = 1;
  j.Mask.TextConditions[0].Field = 3;
  j.Mask.TextConditions[0].Width = 15;
  std::string who = JField("Петров", 15);
  std::memcpy(j.Mask.TextConditions[0].Value.data(), who.data(), 15);
  ASSERT_EQ(RefreshJournal(j), kJournalOk);
  ASSERT_EQ(j.ShownCount, 40000);  // more than one block of index entries

  Records passed;
  std::vector<int32_t> numbers;
  auto take = [&](int32_t n, const uint8_t* record) {
    numbers.push_back(n);
    passed.emplace_back(reinterpret_cast<const char*>(record), 70);
    return true;
  };
  ASSERT_TRUE(ReadShownRecords(j, 0, j.ShownCount, take));
  ASSERT_EQ(passed.size(), 40000u);
  for (int32_t n : {0, 1, 16383, 16384, 39999}) {
    ASSERT_TRUE(ReadShownRecord(j, n));
    EXPECT_EQ(passed[static_cast<size_t>(n)], Read()) << n;
    EXPECT_EQ(numbers[static_cast<size_t>(n)], n);
  }
  for (size_t k = 0; k < passed.size(); ++k)
    ASSERT_EQ(passed[k], all[3 * (k / 2) + 1 + k % 2]) << k;

  // A range; a range past the shown records; a pass that `take` stops.
  passed.clear();
  ASSERT_TRUE(ReadShownRecords(j, 5, 3, take));
  EXPECT_EQ(passed, (Records{all[8], all[10], all[11]}));
  EXPECT_FALSE(ReadShownRecords(j, 39998, 3, take));
  int taken = 0;
  EXPECT_FALSE(ReadShownRecords(j, 0, 10, [&](int32_t, const uint8_t*) { return ++taken < 2; }));
  EXPECT_EQ(taken, 2);

  // After a change the index is stale until the next refresh.
  ASSERT_TRUE(ReadShownRecord(j, 0));
  ASSERT_EQ(DeleteShownRecord(j, 0), kJournalOk);
  taken = 0;
  EXPECT_FALSE(ReadShownRecords(j, 0, 1, [&](int32_t, const uint8_t*) { return ++taken > 0; }));
  EXPECT_EQ(taken, 0);
}

TEST_F(JournalStorageTest, ARefreshWhoseIndexWriteFailsIsAFailureAndTouchesNoRecord) {
  std::string journal;
  for (int i = 0; i < 40000; ++i) journal += R("01.03.98", std::to_string(i).c_str());  // 3 index blocks
  WriteFileBytes(kJournal, journal);
  for (bool sticky : {false, true}) {
    for (long at = 1; at <= 3; ++at) {
      SCOPED_TRACE(at);
      ASSERT_EQ(OpenJournal(j, SalesJournal()), kJournalOk);
      ResetFileFaults();
      FileFaults().failWriteAt = at;
      FileFaults().sticky = sticky;
      EXPECT_EQ(RefreshJournal(j), kJournalIoError);
      EXPECT_EQ(FileFaults().writes, at + 1);  // the refresh stops at the failed write; the index is cut
      EXPECT_EQ(ReadFileBytes(kIndexFileName), "");
      EXPECT_EQ(j.Handle, kNoFile);
      EXPECT_EQ(j.IndexHandle, kNoFile);
      EXPECT_FALSE(ReadShownRecord(j, 0));
      ResetFileFaults();
      EXPECT_EQ(ReadFileBytes(kJournal), journal);
    }
  }
}

// The index holds 32-bit offsets: a journal whose last record starts past
// 4 GiB cannot be shown, and says so (a sparse file: no disk is used).
TEST_F(JournalStorageTest, AJournalTooLargeForTheIndexIsRefusedAndTheIndexEmptied) {
  const uint64_t records = (uint64_t{1} << 32) / 70 + 2;  // the last one starts past 4 GiB
  struct Case {
    uint64_t size;
    JournalResult result;
  } cases[] = {{(records - 1) * 70, kJournalOk}, {records * 70, kJournalTooLarge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    WriteFileBytes(kJournal, R("01.03.98", "A"));
    std::filesystem::resize_file(kJournal, c.size);
    ASSERT_EQ(OpenJournal(j, SalesJournal()), kJournalOk);
    if (c.result == kJournalOk) {
      // Only the size is looked at here: the refresh itself is not run over 4 GiB.
      EXPECT_TRUE(JournalFitsTheIndex(c.size, 70));
      CloseJournal(j);
      continue;
    }
    EXPECT_FALSE(JournalFitsTheIndex(c.size, 70));
    EXPECT_EQ(RefreshJournal(j), kJournalTooLarge);
    EXPECT_EQ(j.Handle, kNoFile);
    EXPECT_EQ(j.IndexHandle, kNoFile);
    EXPECT_EQ(ReadFileBytes(kIndexFileName), "");
    EXPECT_EQ(std::filesystem::file_size(kJournal), c.size);
  }
}

TEST_F(JournalStorageTest, TheChecks) {
  WriteFileBytes(kJournal, Join({R("01.03.98", "N-1", "ПЕТРОВ")}));
  Open();
  struct Case {
    const char* name;
    std::string record;
    RecordCheckResult duplicate, complete;
  };
  const Case cases[] = {
      {"Cyrillic case only differs: a duplicate", R("01.03.98", "N-1", "петров"), {kRecordDuplicate, 0}, {}},
      {"saved unchanged: a duplicate", R("01.03.98", "N-1", "ПЕТРОВ"), {kRecordDuplicate, 0}, {}},
      {"Latin case differs", R("01.03.98", "n-1", "ПЕТРОВ"), {kRecordAccepted, 0}, {}},
      {"no date", R("        "), {}, {kRecordBadDate, 1}},
      {"31.02.98 is no date", R("31.02.98"), {}, {kRecordBadDate, 1}},
      {"29.02.00 is a date: 2000 is a leap year", R("29.02.00"), {}, {kRecordAccepted, 0}},
      {"29.02.28 is a date", R("29.02.28"), {}, {kRecordAccepted, 0}},
      {"29.02.01 is no date", R("29.02.01"), {}, {kRecordBadDate, 1}},
      {"a blank document number", R("01.03.98", ""), {}, {kRecordBlankField, 2}},
      {"a number beginning with a blank", R("01.03.98", " 12"), {}, {kRecordBlankField, 2}},
      {"a blank amount", R("01.03.98", "N-2", "Петров", ""), {}, {kRecordBlankField, 5}},
      {"no customer", JRecord("01.03.98", "N-2", "", "Товар", "0.00"), {}, {kRecordBlankField, 3}},
      {"a customer beginning with a blank", JRecord("01.03.98", "N-2", " Петров", "", "0.00"), {}, {kRecordBlankField, 3}},
      {"an empty goods field passes", JRecord("01.03.98", "N-2", "Петров", "", "0.00"), {}, {kRecordAccepted, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWork(c.record);
    RecordCheckResult dup = CheckRecordNotDuplicate(j);
    RecordCheckResult complete = CheckRecordComplete(j);
    EXPECT_EQ(dup.Check, c.duplicate.Check);
    EXPECT_EQ(complete.Check, c.complete.Check);
    EXPECT_EQ(complete.Field, c.complete.Field);
  }
}

TEST_F(JournalStorageTest, OpeningAndClosing) {
  // The index is created empty whatever it held; a missing journal is created.
  WriteFileBytes(kIndexFileName, "old entries");
  Open();
  EXPECT_EQ(j.ShownCount, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(kJournal));
  EXPECT_EQ(ReadFileBytes(kIndexFileName), "");
  CloseJournal(j);
  std::filesystem::remove(kJournal);

  // A journal that can be neither opened nor created: a failure, the index
  // closed, nothing made elsewhere.
  std::filesystem::create_directory(kJournal);
  EXPECT_EQ(OpenJournal(j, SalesJournal()), kJournalIoError);
  EXPECT_EQ(j.Handle, kNoFile);
  EXPECT_EQ(j.IndexHandle, kNoFile);
  std::filesystem::remove(kJournal);
  std::filesystem::create_symlink("nowhere/SELL1.BAS", kJournal);
  EXPECT_EQ(OpenJournal(j, SalesJournal()), kJournalIoError);
  std::filesystem::remove(kJournal);

  // An index that cannot be created: the journal is not even made.
  std::filesystem::remove(kIndexFileName);
  std::filesystem::create_directory(kIndexFileName);
  EXPECT_EQ(OpenJournal(j, SalesJournal()), kJournalIoError);
  EXPECT_FALSE(std::filesystem::exists(kJournal));
  std::filesystem::remove(kIndexFileName);
  // ... nor when it is another name of the journal.
  WriteFileBytes(kJournal, R("01.03.98"));
  std::filesystem::create_hard_link(kJournal, kIndexFileName);
  EXPECT_EQ(OpenJournal(j, SalesJournal()), kJournalIoError);
  EXPECT_EQ(ReadFileBytes(kJournal), R("01.03.98"));
  std::filesystem::remove(kIndexFileName);

  // No room for the refresh: both closed, the index emptied.
  Open();
  ASSERT_EQ(ReadFileBytes(kIndexFileName).size(), 4u);
  FileFaults().freeSpaceSet = true;
  FileFaults().freeSpace = 70 / 2 + 70 - 1;
  EXPECT_EQ(RefreshJournal(j), kJournalNoSpace);
  EXPECT_EQ(j.Handle, kNoFile);
  EXPECT_EQ(j.IndexHandle, kNoFile);
  EXPECT_EQ(ReadFileBytes(kIndexFileName).size(), 0u);
  // Room for the refresh but not for the safety copy: nothing changes.
  FileFaults().freeSpace = 70 / 2 + 70;
  Open();
  SetWork(R("01.01.98"));
  EXPECT_EQ(InsertJournalRecord(j), kJournalNoSpace);
  EXPECT_EQ(ReadFileBytes(kJournal), R("01.03.98"));
}

TEST_F(JournalStorageTest, ATrailingFragmentIsDroppedByTheFirstChange) {
  const std::string two = Join({R("01.03.98", "A"), R("05.03.98", "B")});
  WriteFileBytes(kJournal, two + "12345");  // 145 bytes: two records
  Open();
  EXPECT_EQ(j.ShownCount, 2);
  SetWork(R("31.12.98", "C"));
  ASSERT_EQ(InsertJournalRecord(j), kJournalOk);
  EXPECT_EQ(ReadFileBytes(kJournal), two + R("31.12.98", "C"));
  CloseJournal(j);
  WriteFileBytes(kJournal, two + "12345");
  Open();
  ASSERT_TRUE(ReadShownRecord(j, 0));
  ASSERT_EQ(DeleteShownRecord(j, 0), kJournalOk);
  EXPECT_EQ(ReadFileBytes(kJournal), R("05.03.98", "B"));
}

// The mask cases as a table: each mask as the form leaves its values, built
// with BuildMask, applied by the refresh; the shown records are those expected.
TEST_F(JournalStorageTest, MaskCases) {
  const Records all = {
      R("28.02.98", "0", "Иванов", "100.00"),          R("01.03.98", "1", "Петров", "50.00", "Услуга"),
      R("15.03.98", "2", "иванов", "100.00"),          R("31.03.98", "3", "Сидоров", "500.00"),
      R("01.04.98", "4", "Иванова", "0.00", "Услуга"), R("01.01.00", "5", "Иванов", "12,50"),
      R("02.01.00", "6", "Петров", "-3.00"),
  };
  struct Case {
    const char* name;
    const char *from, *to, *customer, *item, *amountFrom, *amountTo;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"all blank", "", "", "", "", "", "", {0, 1, 2, 3, 4, 5, 6}},
      {"March 1998, both end days included", "01.03.98", "31.03.98", "", "", "", "", {1, 2, 3}},
      {"one day", "15.03.98", "15.03.98", "", "", "", "", {2}},
      {"only the upper date", "", "01.03.98", "", "", "", "", {0, 1}},
      {"from 1999 on: the year 00 is 2000", "01.01.99", "", "", "", "", "", {5, 6}},
      {"31.02.98 sets no bound", "31.02.98", "", "", "", "", "", {0, 1, 2, 3, 4, 5, 6}},
      {"amounts 100.00 to 100.00", "", "", "", "", "100.00", "100.00", {0, 2}},
      {"only the upper amount 0.00: 0, a non-number and below", "", "", "", "", "", "0.00", {4, 5, 6}},
      {"only the lower amount", "", "", "", "", "100", "", {0, 2, 3}},
      {"a customer: other Cyrillic case too, never a longer word", "", "", "Иванов", "", "", "", {0, 2, 5}},
      {"the customer in capitals", "", "", "ИВАНОВ", "", "", "", {0, 2, 5}},
      {"an item", "", "", "", "Услуга", "", "", {1, 4}},
      {"everything at once", "01.03.98", "31.12.99", "иванов", "Товар", "100.00", "100.00", {2}},
  };
  WriteFileBytes(kJournal, Join(all));
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskValues values;
    values.fill(' ');
    std::string v = JField(c.from, 8) + JField(c.to, 8) + JField(c.customer, 15) + JField(c.item, 15) +
                    JField(c.amountFrom, 17) + JField(c.amountTo, 17);
    std::memcpy(values.data(), v.data(), v.size());
    ASSERT_TRUE(BuildMask(SalesJournal(), values.data(), j.Mask));
    ASSERT_EQ(RefreshJournal(j), kJournalOk);
    Records expected;
    for (int i : c.shown) expected.push_back(all[static_cast<size_t>(i)]);
    EXPECT_EQ(Dates(Shown()), Dates(expected));
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(MaskAccepts(SalesJournal(), j.Mask, reinterpret_cast<const uint8_t*>(all[i].data())),
                std::find(c.shown.begin(), c.shown.end(), static_cast<int>(i)) != c.shown.end())
          << i;
  }
}

// The sweeps: the browser's whole step (open, refresh, the change, the
// refresh after it, close) under every fault; at the next start the records
// are the old set or the new set, and the list shows them.
class JournalSweep : public JournalStorageTest {
 protected:
  void SweepChange(const Records& before, const Records& after, const std::function<JournalResult()>& change) {
    auto counts = Sweep(
        [&] {
          WriteFileBytes(kJournal, Join(before));
          std::filesystem::remove(kIndexFileName);
        },
        [&] {
          JournalResult r = OpenJournal(j, SalesJournal());
          if (r == kJournalOk) r = RefreshJournal(j);
          if (r == kJournalOk) r = change();
          if (r == kJournalOk) r = RefreshJournal(j);
          CloseJournal(j);
          return r == kJournalOk;
        },
        [&](const SweepRun& run) {
          // The index is left empty however the change ended (unless the
          // process died in the middle).
          if (!run.crashed()) {
            EXPECT_EQ(ReadFileBytes(kIndexFileName), "");
          }
          JournalStorage fresh;
          ASSERT_EQ(OpenJournal(fresh, SalesJournal()), kJournalOk);
          ASSERT_EQ(RefreshJournal(fresh), kJournalOk);
          Records now = FileRecords();
          EXPECT_EQ(ReadFileBytes(kJournal).size() % 70, 0u);  // nothing torn
          if (run.succeeded) {
            EXPECT_EQ(Dates(now), Dates(after));
          } else {
            EXPECT_TRUE(now == before || now == after) << testing::PrintToString(Dates(now));
          }
          if (!run.reached) {
            EXPECT_TRUE(run.succeeded);
          }
          // The list shows them.
          ASSERT_EQ(fresh.ShownCount, static_cast<int32_t>(now.size()));
          for (int32_t n = 0; n < fresh.ShownCount; ++n) {
            ASSERT_TRUE(ReadShownRecord(fresh, n));
            EXPECT_EQ(std::memcmp(fresh.ReadRecord.data(), now[static_cast<size_t>(n)].data(), 70), 0) << n;
          }
          CloseJournal(fresh);
          EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kJournal)));
        });
    EXPECT_GE(counts.writes, 8);
    EXPECT_GE(counts.faulted, 5 * counts.writes + counts.reads);
  }

  const Records start_ = {R("01.03.98", "A"), R("05.03.98", "B"), R("07.03.98", "C"), R("09.03.98", "D")};
};

TEST_F(JournalSweep, Insert) {
  Records after = start_;
  after.insert(after.begin() + 2, R("05.03.98", "E"));
  SweepChange(start_, after, [&] {
    SetWork(R("05.03.98", "E"));
    return InsertJournalRecord(j);
  });
}

TEST_F(JournalSweep, InsertLast) {
  Records after = start_;
  after.push_back(R("31.12.99", "E"));
  SweepChange(start_, after, [&] {
    SetWork(R("31.12.99", "E"));
    return InsertJournalRecord(j);
  });
}

TEST_F(JournalSweep, Delete) {
  Records after = start_;
  after.erase(after.begin() + 1);
  SweepChange(start_, after, [&] { return ReadShownRecord(j, 1) ? DeleteShownRecord(j, 1) : kJournalIoError; });
}

TEST_F(JournalSweep, Edit) {
  Records after = {R("05.03.98", "B"), R("07.03.98", "C"), R("08.03.98", "A2"), R("09.03.98", "D")};
  SweepChange(start_, after, [&] {
    if (!ReadShownRecord(j, 0)) return kJournalIoError;
    SetWork(R("08.03.98", "A2"));
    return ReplaceShownRecord(j, 0);
  });
}

// The refresh alone, with a mask: whatever fails, the journal is as it was,
// and a refresh that answered Ok has an index that shows the right records.
TEST_F(JournalSweep, ARefreshNeverTouchesTheJournal) {
  std::string journal;
  for (int i = 0; i < 40000; ++i) journal += R(i % 2 ? "01.03.98" : "01.04.98", std::to_string(i).c_str());
  const std::string mask = JField("01.04.98", 8) + JField("", 72);
  int failures = 0;
  SweepOptions options;
  options.fullDisk = false;
  options.tornCrashes = false;
  Sweep(
      [&] { WriteFileBytes(kJournal, journal); },
      [&] {
        JournalResult r = OpenJournal(j, SalesJournal());
        if (r == kJournalOk && !BuildMask(SalesJournal(), reinterpret_cast<const uint8_t*>(mask.data()), j.Mask))
          r = kJournalIoError;
        if (r == kJournalOk) r = RefreshJournal(j);
        bool ok = r == kJournalOk;
        if (ok) {
          // A refresh that answered Ok has built the whole index right.
          EXPECT_EQ(j.ShownCount, 20000);
          for (int32_t n : {0, 9999, 16384, 19999}) {  // (the second index block begins at 16384)
            bool read = ReadShownRecord(j, n);
            if (read) {
              const std::string want = R("01.04.98", std::to_string(2 * n).c_str());
              EXPECT_EQ(std::memcmp(j.ReadRecord.data(), want.data(), 70), 0) << n;
            }
            ok = ok && read;
          }
        }
        if (r != kJournalOk) ++failures;
        CloseJournal(j);
        return ok;
      },
      [&](const SweepRun& run) {
        EXPECT_EQ(ReadFileBytes(kJournal), journal);
        if (!run.reached) {
          EXPECT_TRUE(run.succeeded);
        }
      },
      options);
  // Each of the 2 index blocks failed, torn and crashed, and each of the
  // journal's some 43 block reads failed.
  EXPECT_GE(failures, 3 * 2 + 40);
}

}  // namespace
}  // namespace debitor::test
