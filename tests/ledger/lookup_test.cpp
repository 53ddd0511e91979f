// The buffered sequential reader and the fixed-size name index that the
// report finds customers with.
#include <gtest/gtest.h>

#include <cstring>

#include "ledger/name_index.h"
#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using Lookup = MachineTest;

// Pads to exactly 15 characters because the index and the search take a bare pointer with no
// length; Name(12) is N12 and twelve spaces.
std::string Name(int i) {
  std::string s = std::to_string(i);
  s.insert(s.begin(), 'N');
  s.resize(15, ' ');
  return s;
}

TEST_F(Lookup, ReaderGivesTheFileInRecordsAcrossBufferEdges) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  bytes += "xyz";  // a trailing fragment
  WriteFileBytes("F.DAT", bytes);
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "F.DAT"));
  // Smaller than one 10-byte record, not a multiple of it, an exact multiple, and larger than the
  // whole 1003-byte file.
  for (uint32_t capacity : {7u, 64u, 70u, 65536u}) {
    SCOPED_TRACE(capacity);
    SequentialReader reader(capacity);
    reader.Start(h, 0);
    std::string got;
    char record[10];
    while (reader.Read(record, 10)) got.append(record, 10);
    EXPECT_EQ(got, bytes.substr(0, 1000));
    EXPECT_FALSE(reader.Read(record, 1)) << "nothing comes after the end";
  }
  SequentialReader from(16);
  // The 8 bytes from 995 end exactly at the file's end, so a full read there must still succeed.
  from.Start(h, 995);
  char five[8];
  ASSERT_TRUE(from.Read(five, 8));
  EXPECT_EQ(std::string(five, 8), bytes.substr(995, 8));
  FileClose(h);
}

TEST_F(Lookup, ReaderStopsAtAFailedRead) {
  WriteFileBytes("F.DAT", std::string(300, 'a'));
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "F.DAT"));
  ResetFileFaults();  // (the open was a read)
  SequentialReader reader(100);
  // The first read fills the 100-byte buffer, enough for two 50-byte records; the refill is the
  // second read and fails, so the other four never come.
  FileFaults().failReadAt = 2;
  reader.Start(h, 0);
  char record[50];
  int records = 0;
  while (reader.Read(record, 50)) ++records;
  EXPECT_EQ(records, 2);
  FileClose(h);
}

TEST_F(Lookup, IndexKeepsTheFirstNumberAndRefusesWhenFull) {
  NameIndex index(4);
  EXPECT_TRUE(index.Add(Name(1).data(), 1));
  EXPECT_TRUE(index.Add(Name(2).data(), 2));
  // A duplicate is accepted without taking one of the four places, so 4 and 5 still fit below.
  EXPECT_TRUE(index.Add(Name(1).data(), 3));  // held already: stays 1
  EXPECT_TRUE(index.Add(Name(4).data(), 4));
  EXPECT_TRUE(index.Add(Name(5).data(), 5));
  EXPECT_TRUE(index.Full());
  EXPECT_FALSE(index.Add(Name(6).data(), 6));
  EXPECT_EQ(index.Find(Name(1).data()), 1);
  EXPECT_EQ(index.Find(Name(5).data()), 5);
  EXPECT_EQ(index.Find(Name(6).data()), 0);
  std::string lower = Name(1);
  lower[0] = 'n';
  EXPECT_EQ(index.Find(lower.data()), 0) << "byte for byte, no folding";
  index.Clear();
  EXPECT_EQ(index.Find(Name(1).data()), 0);
}

TEST_F(Lookup, SearchFromAnEntryFindsTheFirstEqualOne) {
  std::string dict;
  for (int i : {1, 2, 3, 2, 5}) dict += Name(i);
  WriteFileBytes("D.DIC", dict + "short");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "D.DIC"));
  EXPECT_EQ(FindEntryNumber(h, Name(2).data()), 2);
  // The third argument is how many entries to skip: past entry 2, the next equal name is entry 4.
  EXPECT_EQ(FindEntryNumber(h, Name(2).data(), 2), 4);
  EXPECT_EQ(FindEntryNumber(h, Name(9).data()), 0);
  SequentialReader reader;
  // The last argument is the last entry searched, itself included. A bound past the file does not
  // matter if the name turns up first; otherwise entry 6, a 5-byte fragment, makes the answer -1
  // instead of 0.
  EXPECT_EQ(FindEntryNumber(reader, h, Name(5).data(), 1, 5), 5);
  EXPECT_EQ(FindEntryNumber(reader, h, Name(5).data(), 1, 4), 0);
  EXPECT_EQ(FindEntryNumber(reader, h, Name(5).data(), 0, 7), 5);
  EXPECT_EQ(FindEntryNumber(reader, h, Name(9).data(), 0, 6), -1) << "entry 6 cannot be read";
  FileClose(h);
}

}  // namespace
}  // namespace debitor::test
