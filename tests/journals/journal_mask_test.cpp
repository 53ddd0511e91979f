// The mask built from the mask form's values, its refusals, and the status
// box that shows the mask in force.
#include "journals/journal_mask.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/cp866.h"
#include "console/screen.h"
#include "journal_screen_fixture.h"

namespace debitor::test {
namespace {

// The six mask fields' texts, 80 bytes, in a 560-byte store.
MaskValues Values(const char* from, const char* to, const char* customer, const char* item, const char* amountFrom,
                  const char* amountTo) {
  // The texts lie end to end at offsets 0, 8, 16, 31, 46 and 63. Blanks fill the rest of the
  // store, and a blank field means no condition.
  MaskValues v;
  v.fill(' ');
  std::string s = JField(from, 8) + JField(to, 8) + JField(customer, 15) + JField(item, 15) +
                  JField(amountFrom, 17) + JField(amountTo, 17);
  std::memcpy(v.data(), s.data(), s.size());
  return v;
}

class JournalMask : public MachineTest {};

// Runs BuildMask on one set of form values after another and checks both the answer and the whole
// filter, since a refused mask leaves its parsed bounds in the filter too.
TEST_F(JournalMask, BuildMaskCases) {
  struct Case {
    const char* name;
    MaskValues values;
    bool accepted;
    const char* message;  // shown when refused
    bool inForce;
    bool fromGiven;
    // The year counts from 1900, with the two-digit years after the turn of the century carried
    // on: 99 stays 99, 00 becomes 100 and 28 becomes 128. The value is compared only when
    // `fromGiven` is set.
    MaskDate from;
    bool toGiven;
    MaskDate to;
    bool amountFromGiven;
    double amountFrom;
    bool amountToGiven;
    double amountTo;
    int texts;
  };
  // A value that cannot be read, such as 31.02.98 or "abc", is no reason for refusal: its
  // condition is simply left out. Only a lower bound above its upper one is refused, and equal
  // bounds pass. In the last case both pairs are backwards: the period's message is the one
  // expected, yet the amounts 9 and 1 are in the filter as well.
  const Case cases[] = {
      {"all blank", Values("", "", "", "", "", ""), true, nullptr, false, false, {}, false, {}, false, 0, false, 0, 0},
      {"March 1998", Values("01.03.98", "31.03.98", "", "", "", ""), true, nullptr, true, true, {98, 3, 1}, true,
       {98, 3, 31}, false, 0, false, 0, 0},
      {"one day", Values("05.03.98", "05.03.98", "", "", "", ""), true, nullptr, true, true, {98, 3, 5}, true,
       {98, 3, 5}, false, 0, false, 0, 0},
      {"backwards period", Values("01.04.98", "01.03.98", "", "", "", ""), false, "Неверный период !", true, true,
       {98, 4, 1}, true, {98, 3, 1}, false, 0, false, 0, 0},
      {"only the upper date", Values("", "31.12.99", "", "", "", ""), true, nullptr, true, false, {}, true,
       {99, 12, 31}, false, 0, false, 0, 0},
      {"a year after 2000", Values("01.01.00", "", "", "", "", ""), true, nullptr, true, true, {100, 1, 1}, false, {},
       false, 0, false, 0, 0},
      {"31.02.98 is no date", Values("31.02.98", "", "", "", "", ""), true, nullptr, false, false, {}, false, {},
       false, 0, false, 0, 0},
      {"29 February of leap years", Values("29.02.00", "29.02.28", "", "", "", ""), true, nullptr, true, true,
       {100, 2, 29}, true, {128, 2, 29}, false, 0, false, 0, 0},
      {"29.02.99 is no date", Values("29.02.99", "", "", "", "", ""), true, nullptr, false, false, {}, false, {},
       false, 0, false, 0, 0},
      {"the same amount", Values("", "", "", "", "100.00", "100.00"), true, nullptr, true, false, {}, false, {}, true,
       100, true, 100, 0},
      {"backwards amounts", Values("", "", "", "", "500", "100"), false, "Неверный диапазон сумм !", true, false, {},
       false, {}, true, 500, true, 100, 0},
      {"0.00 left by the editor is a bound", Values("", "", "", "", "", "0.00"), true, nullptr, true, false, {}, false,
       {}, false, 0, true, 0, 0},
      {"letters are no amount", Values("", "", "", "", "abc", ""), true, nullptr, false, false, {}, false, {}, false, 0,
       false, 0, 0},
      {"a customer", Values("", "", "Иванов", "", "", ""), true, nullptr, true, false, {}, false, {}, false, 0, false,
       0, 1},
      {"customer and goods", Values("", "", "Иванов", "Гвозди", "", ""), true, nullptr, true, false, {}, false, {},
       false, 0, false, 0, 2},
      {"a word after a blank sets nothing", Values("", "", " Иванов", "", "", ""), true, nullptr, false, false, {},
       false, {}, false, 0, false, 0, 0},
      {"backwards period before backwards amounts", Values("02.01.98", "01.01.98", "", "", "9", "1"), false,
       "Неверный период !", true, true, {98, 1, 2}, true, {98, 1, 1}, true, 9, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string seen;
    // Scripted before the call, because the message waits for its key inside BuildMask.
    if (!c.accepted) ExpectMessage(term, seen);
    // A new filter for each case, so that no bound is carried over from the one before.
    MaskFilter f;
    EXPECT_EQ(BuildMask(SalesJournal(), c.values.data(), f), c.accepted);
    // Nothing left means that the screen was kept and Enter taken, so a refusal did stop at its
    // message.
    EXPECT_EQ(term.StepsLeft(), 0u);
    if (c.message) {
      EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
    }
    // This is also true for the refused masks: the caller has to go by BuildMask's answer, not by
    // InForce.
    EXPECT_EQ(f.InForce, c.inForce);
    EXPECT_EQ(f.DateFromGiven, c.fromGiven);
    if (c.fromGiven) {
      EXPECT_EQ(f.DateFrom.Year, c.from.Year);
      EXPECT_EQ(f.DateFrom.Month, c.from.Month);
      EXPECT_EQ(f.DateFrom.Day, c.from.Day);
    }
    EXPECT_EQ(f.DateToGiven, c.toGiven);
    if (c.toGiven) {
      EXPECT_EQ(f.DateTo.Year, c.to.Year);
      EXPECT_EQ(f.DateTo.Month, c.to.Month);
      EXPECT_EQ(f.DateTo.Day, c.to.Day);
    }
    EXPECT_EQ(f.AmountFromGiven, c.amountFromGiven);
    if (c.amountFromGiven) {
      // Exact comparison works here because the amounts in the table are whole numbers, which a
      // double holds without rounding.
      EXPECT_EQ(f.AmountFrom, c.amountFrom);
    }
    EXPECT_EQ(f.AmountToGiven, c.amountToGiven);
    if (c.amountToGiven) {
      EXPECT_EQ(f.AmountTo, c.amountTo);
    }
    EXPECT_EQ(f.TextCount, c.texts);
  }
}

// The field numbers count from 1 in the order of the record: date, document, customer, item,
// amount. In the payments journal the fourth is the form of payment, and the mask's item text goes
// there.
TEST_F(JournalMask, TextConditionsNameTheRecordFieldAndKeepTheWholeWord) {
  MaskValues v = Values("", "", "Иванов", "Нал", "", "");
  MaskFilter f;
  ASSERT_TRUE(BuildMask(PaymentsJournal(), v.data(), f));
  ASSERT_EQ(f.TextCount, 2);
  EXPECT_EQ(f.TextConditions[0].Field, 3);
  EXPECT_EQ(f.TextConditions[0].Width, 15);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.TextConditions[0].Value.data()), 15), JField("Иванов", 15));
  EXPECT_EQ(f.TextConditions[1].Field, 4);
  // The 12 blanks after "Нал" belong to the condition, which keeps it from standing for a longer
  // word such as "Наличные".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.TextConditions[1].Value.data()), 15), JField("Нал", 15));
}

// With nothing given, each of the six values reads "все". ScreenText takes row, column and length,
// so the box is checked label by label at fixed columns.
TEST_F(JournalMask, StatusBoxShowsAllWhenBlank) {
  MaskValues v = Values("", "", "", "", "", "");
  DrawMaskStatus(SalesJournal(), v.data());
  EXPECT_EQ(ScreenText(19, 2, 10), " Показано ");
  EXPECT_EQ(AttrAt(3, 19), 0x8E);  // П in yellow
  EXPECT_EQ(AttrAt(4, 19), 0x8F);
  // The upper left and lower right corners of the frame: the box covers columns 1 to 78 and rows
  // 19 to 22.
  EXPECT_EQ(CharAt(1, 19), 0xDA);
  EXPECT_EQ(CharAt(78, 22), 0xD9);
  EXPECT_EQ(ScreenText(20, 4, 18), "Даты от: все      ");
  EXPECT_EQ(ScreenText(20, 28, 13), "До: все      ");
  EXPECT_EQ(ScreenText(20, 45, 27), "Покупатели: все            ");
  EXPECT_EQ(ScreenText(21, 4, 23), "Товары: все            ");
  // A later label is drawn over an earlier one where they meet.
  EXPECT_EQ(ScreenText(21, 28, 28), "Суммы от: все             До");
  // This label begins at column 54, which is also where a 17-character amount starting at column
  // 38 would end, so the last place of the lower amount gives way to it.
  EXPECT_EQ(ScreenText(21, 54, 23), "До: все                ");
  // The places where the six labels begin. The first letter of each is yellow and the next one is
  // not.
  for (auto [col, row] : {std::pair{4, 20}, {28, 20}, {45, 20}, {4, 21}, {28, 21}, {54, 21}}) {
    EXPECT_EQ(AttrAt(col, row), 0x8E) << col << "," << row;
    EXPECT_EQ(AttrAt(col + 1, row), 0x8F) << col << "," << row;
  }
}

// Given and blank values side by side: a blank one still reads "все" when its partner is set, as
// with the upper date here.
TEST_F(JournalMask, StatusBoxShowsTheValuesInForce) {
  MaskValues v = Values("01.03.98", "", "Иванов", "", "", "150.00");
  DrawMaskStatus(PaymentsJournal(), v.data());
  EXPECT_EQ(ScreenText(20, 4, 18), "Даты от: 01.03.98 ");
  EXPECT_EQ(ScreenText(20, 28, 13), "До: все      ");
  EXPECT_EQ(ScreenText(20, 45, 27), "Покупатели: Иванов         ");
  // The longer payments label puts the value at column 18, and "Суммы" begins at column 28, so
  // only 10 of the field's 15 characters stay visible.
  EXPECT_EQ(ScreenText(21, 4, 29), "Форма оплаты: все       Суммы");
  EXPECT_EQ(ScreenText(21, 54, 23), "До: 150.00             ");
}

}  // namespace
}  // namespace debitor::test
