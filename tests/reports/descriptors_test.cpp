// The descriptors the reports read their files by.
#include <gtest/gtest.h>

#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"
#include "journals/journal_record.h"

namespace debitor {
namespace {

TEST(Descriptors, JournalFieldsLieWhereTheRecordHasThem) {
  for (const JournalDescriptor* d : {&SalesJournal(), &PaymentsJournal()}) {
    EXPECT_EQ(d->RecordSize(), kJournalRecordSize);
    const uint32_t offsets[] = {kDateOffset, kDocNumberOffset, kCustomerOffset, kItemOffset, kAmountOffset};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(d->FieldOffset(k), offsets[k - 1]) << k;
    EXPECT_EQ(d->FieldDictionary[2], &CustomersDictionary());
  }
  EXPECT_EQ(SalesJournal().FileName, "SELL1.BAS");
  EXPECT_EQ(PaymentsJournal().FileName, "SELL2.BAS");
  EXPECT_EQ(SalesJournal().FieldDictionary[3], &GoodsDictionary());
  EXPECT_EQ(PaymentsJournal().FieldDictionary[3], &PaymentFormsDictionary());
  EXPECT_EQ(PaymentsJournal().FieldLabel[3], Cp("Форма оплаты:"));
}

}  // namespace
}  // namespace debitor
