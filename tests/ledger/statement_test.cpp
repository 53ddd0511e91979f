// The statement's movements on generated books: the order (date, then the
// sales before the payments, each journal in its order) and the running
// balance against a summation made here on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/cp866.h"
#include "files/file_services.h"
#include "ledger/statement.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using Statement = MachineTest;

// The width is applied after the conversion, so it counts the bytes stored in the record and not
// those of the UTF-8 literal, where a Cyrillic letter takes two. Longer text is cut.
std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

// The customer stays in UTF-8 and unpadded, so the expected figures can be picked by comparing
// with a plain literal.
struct Made {
  int year, month, day;  // 1900-based year
  int kind;              // 0 sale, 1 payment
  int number;            // its place in its journal
  Kopecks amount;
  std::string customer;
};

// Builds one 70-byte journal record. Year 100 is written as 00, and 5 kopecks as 0.05. The
// document number joins kind and place, as in 1-37, which lets the test tell exactly which record
// came back.
std::string RecordOf(const Made& m) {
  char date[32];
  std::snprintf(date, sizeof date, "%02d.%02d.%02d", m.day, m.month, m.year % 100);
  std::string amount = std::to_string(m.amount / 100) + "." + (m.amount % 100 < 10 ? "0" : "") +
                       std::to_string(m.amount % 100);
  return Field(date, 8) + Field(std::to_string(m.kind) + "-" + std::to_string(m.number), 15) + Field(m.customer, 15) +
         Field("Товар", 15) + Field(amount, 17);
}

TEST_F(Statement, OrderAndRunningBalanceOnGeneratedBooks) {
  const std::string customers[] = {"Иванов", "Петров", "Сидоров"};
  const std::string who = Field("Петров", 15);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<Made> made;
    std::string journals[2];
    // Sales are generated before payments, so made holds each journal's records in their file
    // order, which the stable sort below relies on.
    for (int kind = 0; kind < 2; ++kind) {
      for (int n = 0; n < 400; ++n) {
        // Few dates, so that many movements share one.
        Made m{98 + static_cast<int>(random() % 3), 1 + static_cast<int>(random() % 3), 1 + static_cast<int>(random() % 4),
               kind, n, static_cast<Kopecks>(random() % 100000), customers[random() % 3]};
        journals[kind] += RecordOf(m);
        made.push_back(m);
      }
    }
    WriteFileBytes("SELL1.BAS", journals[0]);
    WriteFileBytes("SELL2.BAS", journals[1]);
    WriteFileBytes("salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));

    // Both ends belong to the period: a record of 2.2.99 counts as a movement, one of 1.2.99 goes
    // into the opening balance, and one of 4.2.2000 is left out altogether.
    const LedgerPeriod period{{99, 2, 2}, {100, 2, 3}};
    auto key = [](const Made& m) { return std::make_tuple(m.year, m.month, m.day); };
    const auto from = std::make_tuple(99, 2, 2), to = std::make_tuple(100, 2, 3);
    Kopecks opening = 0, debit = 0, credit = 0;
    std::vector<Made> want;
    for (const Made& m : made) {
      if (m.customer != "Петров" || key(m) > to) continue;
      Kopecks signedAmount = m.kind == 0 ? m.amount : -m.amount;
      if (key(m) < from) {
        opening += signedAmount;
        continue;
      }
      (m.kind == 0 ? debit : credit) += m.amount;
      want.push_back(m);
    }
    // The key leaves out the place in the journal; stability alone keeps records of one date and
    // kind in journal order.
    std::stable_sort(want.begin(), want.end(), [&](const Made& a, const Made& b) {
      return std::make_tuple(key(a), a.kind) < std::make_tuple(key(b), b.kind);
    });
    // Keeps the comparison from passing on next to nothing. Of the 36 possible dates 14 lie in the
    // period, so roughly 104 of the 800 records are expected here.
    ASSERT_GT(want.size(), 50u);

    LedgerBooks books;
    ASSERT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
    std::vector<StatementLine> got;
    std::vector<std::string> documents;
    AccountFigures figures;
    LedgerStatus s = StatementMovements(
        books, period, reinterpret_cast<const uint8_t*>(who.data()), {},
        [&](const StatementLine& l) {
          got.push_back(l);
          // The number is copied during the call because the saved line holds only a pointer to
          // its record, and the test does not count on that record outliving the callback.
          documents.emplace_back(l.Record->DocNumber, sizeof l.Record->DocNumber);
          return true;
        },
        figures);
    CloseLedgerBooks(books);
    ASSERT_EQ(s, LedgerStatus::Done);
    EXPECT_EQ(figures.Opening, opening);
    EXPECT_EQ(figures.Debit, debit);
    EXPECT_EQ(figures.Credit, credit);
    ASSERT_EQ(got.size(), want.size());
    Kopecks balance = opening;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      balance += want[i].kind == 0 ? want[i].amount : -want[i].amount;
      // Amounts may repeat, so the document number is what proves the order.
      EXPECT_EQ(documents[i], Field(std::to_string(want[i].kind) + "-" + std::to_string(want[i].number), 15));
      EXPECT_EQ(got[i].Kind, want[i].kind == 0 ? MovementKind::Sale : MovementKind::Payment);
      EXPECT_EQ(got[i].Amount, want[i].amount);
      EXPECT_EQ(got[i].Balance, balance);
    }
    EXPECT_EQ(balance, figures.Closing());
  }
}

TEST_F(Statement, AWriterThatStopsStopsThePass) {
  WriteFileBytes("SELL1.BAS", RecordOf({98, 1, 1, 0, 0, 100, "Иванов"}) + RecordOf({98, 1, 2, 0, 1, 100, "Иванов"}));
  WriteFileBytes("salesmen.dic", Field("Иванов", 15));
  const std::string who = Field("Иванов", 15);
  LedgerBooks books;
  ASSERT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
  int calls = 0;
  AccountFigures figures;
  // The first call already returns false, since 1 < 1 does not hold. The second record matches the
  // same customer, so a pass that ignored the answer would raise calls to 2.
  EXPECT_EQ(StatementMovements(books, {}, reinterpret_cast<const uint8_t*>(who.data()), {},
                               [&](const StatementLine&) { return ++calls < 1; }, figures),
            LedgerStatus::Stopped);
  CloseLedgerBooks(books);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace debitor::test
