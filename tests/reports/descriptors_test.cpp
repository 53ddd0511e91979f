// The descriptors the reports read their files by, held against records
// written out here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"
#include "journals/journal_record.h"

namespace debitor {
namespace {

// One record of either journal as the file holds it: date 8, document 15,
// customer 15, goods or payment form 15, amount 17.
constexpr char kRecordBytes[] =
    "29.02.28"
    "N-0001/A       "
    "IVANOV         "
    "NAILS          "
    "1250.50          ";
static_assert(sizeof kRecordBytes - 1 == 70);

struct FieldBytes {
  const char* name;
  const char* text;  // the field's bytes, blanks included
};
constexpr FieldBytes kFields[] = {
    {"date", "29.02.28"},
    {"document", "N-0001/A       "},
    {"customer", "IVANOV         "},
    {"item", "NAILS          "},
    {"amount", "1250.50          "},
};

TEST(Descriptors, JournalFieldsLieWhereTheRecordHasThem) {
  const std::string record(kRecordBytes, 70);
  for (const JournalDescriptor* d : {&SalesJournal(), &PaymentsJournal()}) {
    SCOPED_TRACE(d->FileName);
    EXPECT_EQ(d->RecordSize(), 70u);
    ASSERT_EQ(d->FieldCount, 5);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(kFields[k - 1].name);
      const size_t size = d->Field(k).Size;
      ASSERT_LE(d->FieldOffset(k) + size, record.size());
      EXPECT_EQ(record.substr(d->FieldOffset(k), size), kFields[k - 1].text);
    }
    EXPECT_EQ(d->Fields[2].Dictionary, &CustomersDictionary());
  }
  EXPECT_EQ(SalesJournal().FileName, "SELL1.BAS");
  EXPECT_EQ(PaymentsJournal().FileName, "SELL2.BAS");
  EXPECT_EQ(SalesJournal().Fields[3].Dictionary, &GoodsDictionary());
  EXPECT_EQ(PaymentsJournal().Fields[3].Dictionary, &PaymentFormsDictionary());
  EXPECT_EQ(PaymentsJournal().Fields[3].Label, Cp("Форма оплаты:"));
}

// The record as the reports read it: the same bytes laid over JournalRecord.
TEST(Descriptors, TheReportsRecordReadsTheSameFields) {
  JournalRecord r;
  static_assert(sizeof r == 70);
  std::memcpy(&r, kRecordBytes, sizeof r);
  EXPECT_EQ(std::string(r.Date, sizeof r.Date), kFields[0].text);
  EXPECT_EQ(std::string(r.DocNumber, sizeof r.DocNumber), kFields[1].text);
  EXPECT_EQ(std::string(r.Customer, sizeof r.Customer), kFields[2].text);
  EXPECT_EQ(std::string(r.Item, sizeof r.Item), kFields[3].text);
  EXPECT_EQ(std::string(r.Amount, sizeof r.Amount), kFields[4].text);
}

TEST(Descriptors, DictionaryEntriesAreFifteenBytes) {
  const struct {
    const DictionaryDescriptor& d;
    const char* file;
  } cases[] = {{CustomersDictionary(), "salesmen.dic"},
               {GoodsDictionary(), "towar.dic"},
               {PaymentFormsDictionary(), "form_opl.dic"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.d.FileName, c.file);
    EXPECT_EQ(c.d.EntrySize, 15) << c.file;
  }
}

}  // namespace
}  // namespace debitor
