// The customer report, short and full, over random journals (missing files
// and directories in their place included), random periods and customers,
// and windows over the report file from one line to the default.
//
// Invariants:
// - the report ends, with a message when it answers false; over readable
//   books it answers false ("Отсутствуют данные !") exactly when the closing
//   balance and both turnovers are zero; a directory in place of a book
//   is a read error ("Ошибка чтения/записи на диск !");
// - the books are unchanged, every file is closed, the screen and its save
//   stack are as before, the progress window is off;
// - a finished SELL_REP.TXT is made of 80-byte lines ending in CR LF: 11, and
//   in a full report five more per rank of sale or payment in the period; the
//   n-th sale's date, number, amount and item stand in the debit cell of
//   block n and the n-th payment's in its credit cell; the labels and the
//   four figures are those of the records summed in memory (the customer
//   matched byte for byte, records after the period counting nowhere) by the
//   target's own reading of dates and amounts (report_reference.h), in whole
//   kopecks; the period the report took is the one the target reads from
//   the two date fields.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "books.h"
#include "common/convert.h"
#include "common/cp866.h"
#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "fuzz_support.h"
#include "platform/keys.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"
#include "report_reference.h"
#include "report_run.h"
#include "support/headless.h"

namespace {

using debitor::fuzz::Check;
using debitor::fuzz::Fail;
using debitor::fuzz::Presence;

using debitor::fuzz::RefPeriod;
using debitor::fuzz::RefSum;

struct Expected {
  RefSum opening, debit, credit;
  std::vector<std::string> sales, payments;  // the records of the period, in file order

  RefSum Closing() const {
    RefSum c = opening;
    c += debit;
    c += credit.Negated();
    return c;
  }
};

Expected Oracle(const RefPeriod& period, const std::string& customer, const std::string& sales, bool salesOpen,
                const std::string& payments, bool paymentsOpen) {
  Expected e;
  auto pass = [&](const std::string& journal, bool isSales) {
    for (size_t at = 0; at + 70 <= journal.size(); at += 70) {
      const std::string record = journal.substr(at, 70);
      if (record.compare(23, 15, customer) != 0) continue;
      const debitor::fuzz::RefDate date = debitor::fuzz::ReadDate(record.data());
      if (!(date <= period.to)) continue;
      RefSum a = debitor::fuzz::ReadAmount(record.data() + 53);
      if (!(period.from <= date)) {
        e.opening += isSales ? a : a.Negated();
      } else if (isSales) {
        e.debit += a;
        e.sales.push_back(record);
      } else {
        e.credit += a;
        e.payments.push_back(record);
      }
    }
  };
  if (salesOpen) pass(sales, true);
  if (paymentsOpen) pass(payments, false);
  return e;
}

std::string Label(const RefSum& balance) { return debitor::Cp(balance.BelowZero() ? "Кредит" : "Дебет "); }

void CheckReport(const Expected& e, bool full) {
  const std::string text = debitor::fuzz::ReadFile("SELL_REP.TXT");
  Check(text.size() % 80 == 0, "a report line is not 80 bytes long");
  const size_t lines = text.size() / 80;
  for (size_t i = 0; i < lines; ++i)
    Check(text.compare(i * 80 + 78, 2, "\r\n") == 0, "a report line does not end in CR LF", std::to_string(i));
  const size_t ranks = full ? std::max(e.sales.size(), e.payments.size()) : 0;
  Check(lines == 11 + 5 * ranks, "the report has the wrong number of lines",
        std::to_string(lines) + " lines, " + std::to_string(ranks) + " blocks expected");
  auto at = [&](size_t byte, size_t count) { return text.substr(byte, count); };
  // The texts of the blocks: date, number, amount, item on the first four lines.
  auto cell = [&](const std::vector<std::string>& records, size_t column, const char* what) {
    for (size_t n = 0; n < records.size(); ++n) {
      const std::string& r = records[n];
      const size_t block = 640 + 400 * n;
      const std::pair<size_t, size_t> fields[] = {{0, 8}, {8, 15}, {53, 17}, {38, 15}};
      for (size_t k = 0; k < 4; ++k)
        Check(at(block + 80 * k + column, fields[k].second) == r.substr(fields[k].first, fields[k].second), what,
              "block " + std::to_string(n) + ", line " + std::to_string(k + 1));
    }
  };
  if (full) {
    cell(e.sales, 21, "a sale stands wrong in its block");
    cell(e.payments, 40, "a payment stands wrong in its block");
  }
  const RefSum closing = e.Closing();
  const size_t end = 640 + 400 * ranks;
  const std::pair<size_t, std::string> figures[] = {
      {648, Label(e.opening)},
      {702, Label(closing)},
      {721, debitor::fuzz::RefFigure(e.opening.Size())},
      {779, debitor::fuzz::RefFigure(closing.Size())},
      {end + 20, debitor::fuzz::RefFigure(e.debit)},
      {end + 39, debitor::fuzz::RefFigure(e.credit)},
  };
  for (const auto& [byte, want] : figures) {
    std::string got = at(byte, want.size());
    Check(got == want, "a label or figure is wrong",
          "byte " + std::to_string(byte) + ": '" + got + "', expected '" + want + "'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  debitor::fuzz::Input input(data, size);
  const std::string from = debitor::fuzz::DateText(input), to = debitor::fuzz::DateText(input);
  const bool full = input.Flag();
  const Presence salesAt = debitor::fuzz::ChoosePresence(input);
  const Presence paymentsAt = debitor::fuzz::ChoosePresence(input);
  const Presence dictionaryAt = debitor::fuzz::ChoosePresence(input);
  std::vector<std::string> names = debitor::fuzz::MakeNames(input, 6);
  const std::string customer = debitor::fuzz::NameField(input, names);
  const std::string sales = debitor::fuzz::JournalBytes(input, names, 24);
  const std::string payments = debitor::fuzz::JournalBytes(input, names, 24);
  const std::string dictionary = debitor::fuzz::DictionaryBytes(names);
  debitor::fuzz::Place("SELL1.BAS", salesAt, sales);
  debitor::fuzz::Place("SELL2.BAS", paymentsAt, payments);
  debitor::fuzz::Place("salesmen.dic", dictionaryAt, dictionary);
  debitor::ReportRun run;
  run.WindowBytes = input.Flag() ? 80 * (1 + input.Below(40)) : debitor::kDefaultReportWindowBytes;

  debitor::HeadlessMachine machine;
  // Every message is read off the screen, then closed.
  std::string messages;
  debitor::fuzz::PrepareReportRun(machine, messages, 3);
  const debitor::Cells screenBefore = debitor::ScreenCells();
  const uint8_t depthBefore = debitor::ScreenSaveDepth();
  const int descriptors = debitor::fuzz::OpenDescriptors();

  bool periodOk = false, made = false;
  try {
    periodOk = debitor::CheckPeriod(from.data(), to.data(), run.Period);
    if (periodOk) {
      made = debitor::MakeCustomerReport(run, reinterpret_cast<const uint8_t*>(customer.data()),
                                         full ? debitor::CustomerReportKind::Full : debitor::CustomerReportKind::Short);
      if (!made)
        Check(messages.find("Отсутствуют данные !") != std::string::npos ||
                  messages.find("Ошибка чтения/записи на диск !") != std::string::npos,
              "the report failed without its message", messages);
    }
  } catch (const debitor::ScriptExhausted&) {
    Fail("the report waited for more than its messages");
  }

  Check(debitor::fuzz::OpenDescriptors() == descriptors, "the report left a file open");
  Check(run.Files().AllClosed(), "the report's record holds an open file");
  Check(debitor::ScreenCells() == screenBefore, "the report did not put back the screen");
  Check(debitor::ScreenSaveDepth() == depthBefore, "the report did not pop its saved screen");
  Check(debitor::ProgressEnabled() == 0, "the progress window is still on");
  debitor::fuzz::CheckBooksUnchanged(salesAt, sales, paymentsAt, payments, dictionaryAt, dictionary);
  const RefPeriod period = debitor::fuzz::ReadPeriod(from, to);
  Check(periodOk == period.ok, "the period is refused or taken against the calendar", from + " .. " + to);
  Check(run.Period.From.Year == period.from.year && run.Period.From.Month == period.from.month &&
            run.Period.From.Day == period.from.day && run.Period.To.Year == period.to.year &&
            run.Period.To.Month == period.to.month && run.Period.To.Day == period.to.day,
        "the report took another period than its fields say", from + " .. " + to);
  if (!periodOk) return 0;

  const bool unreadable = salesAt == Presence::Directory || paymentsAt == Presence::Directory ||
                          dictionaryAt == Presence::Directory;
  const bool inputsThere = !unreadable && (salesAt == Presence::File || paymentsAt == Presence::File) &&
                           dictionaryAt == Presence::File;
  if (unreadable) {
    Check(!made && messages.find("Ошибка чтения/записи на диск !") != std::string::npos,
          "a directory in place of a book is not a read error", messages);
  } else if (!inputsThere) {
    Check(!made && messages.find("Отсутствуют данные !") != std::string::npos,
          "missing books are not \"no data\"", messages);
  } else {
    Expected e = Oracle(period, customer, sales, salesAt == Presence::File, payments,
                        paymentsAt == Presence::File);
    const bool empty = e.Closing().Zero() && e.debit.Zero() && e.credit.Zero();
    if (empty) {
      Check(!made && messages.find("Отсутствуют данные !") != std::string::npos,
            "a report with nothing to show is not \"no data\"", messages);
    } else {
      Check(made, "the report failed over readable books", messages);
      CheckReport(e, full);
    }
  }
  return 0;
}
