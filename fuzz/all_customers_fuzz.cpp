// The all-customers report over random journals and customer dictionaries
// (missing files and directories in their place included) and random
// periods.
//
// Invariants:
// - the report ends, with a message when it answers false; over books that
//   are all there it succeeds; a directory in place of a book is a read
//   error ("Ошибка чтения/записи на диск !");
// - the books are unchanged, the work files MAS.DAT and MASX.DAT are empty,
//   no descriptor is left open, the screen and its save stack are as before,
//   the progress window is off;
// - a finished ALL_SELL.TXT is made of 80-byte lines ending in CR LF: two
//   header lines, eight per customer shown, twelve of totals;
// - the customers shown, in their order, and the six totals are those of the
//   books summed in memory: customer k is the first dictionary entry equal
//   byte for byte; names found in no entry follow in the order they first
//   appear; records after the period count nowhere; dates, amounts (whole
//   kopecks) and the period read by the target's own code
//   (report_reference.h).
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
#include "reports/all_customers.h"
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

struct Sums {
  RefSum opening, debit, credit;
};

struct Expected {
  std::vector<std::string> shown;  // names of the customers shown, in order
  RefSum openingDebit, openingCredit, debit, credit, closingDebit, closingCredit;
};

Expected Oracle(const RefPeriod& period, const std::vector<std::string>& dictionary, const std::string& sales,
                bool salesOpen, const std::string& payments, bool paymentsOpen) {
  std::vector<std::string> names = dictionary;
  std::vector<Sums> sums(dictionary.size());
  auto number = [&](const std::string& customer) {
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k] == customer) return k;
    names.push_back(customer);
    sums.emplace_back();
    return names.size() - 1;
  };
  auto pass = [&](const std::string& journal, bool isSales) {
    for (size_t at = 0; at + 70 <= journal.size(); at += 70) {
      const char* r = journal.data() + at;
      const debitor::fuzz::RefDate date = debitor::fuzz::ReadDate(r);
      if (!(date <= period.to)) continue;
      size_t k = number(std::string(r + 23, 15));
      RefSum a = debitor::fuzz::ReadAmount(r + 53);
      if (!(period.from <= date))
        sums[k].opening += isSales ? a : a.Negated();
      else if (isSales)
        sums[k].debit += a;
      else
        sums[k].credit += a;
    }
  };
  if (salesOpen) pass(sales, true);
  if (paymentsOpen) pass(payments, false);
  Expected e;
  for (size_t k = 0; k < names.size(); ++k) {
    const Sums& s = sums[k];
    RefSum closing = s.opening;
    closing += s.debit;
    closing += s.credit.Negated();
    (s.opening.BelowZero() ? e.openingCredit : e.openingDebit) += s.opening.Size();
    (closing.BelowZero() ? e.closingCredit : e.closingDebit) += closing.Size();
    e.debit += s.debit;
    e.credit += s.credit;
    if (!closing.Zero() || !s.debit.Zero() || !s.credit.Zero()) e.shown.push_back(names[k]);
  }
  return e;
}

void CheckReport(const Expected& e) {
  const std::string text = debitor::fuzz::ReadFile("ALL_SELL.TXT");
  Check(text.size() % 80 == 0, "a report line is not 80 bytes long");
  const size_t lines = text.size() / 80;
  for (size_t i = 0; i < lines; ++i)
    Check(text.compare(i * 80 + 78, 2, "\r\n") == 0, "a report line does not end in CR LF", std::to_string(i));
  Check(lines == 2 + 8 * e.shown.size() + 12, "the report has the wrong number of lines",
        std::to_string(lines) + " lines, " + std::to_string(e.shown.size()) + " customers expected");
  for (size_t c = 0; c < e.shown.size(); ++c)
    Check(text.compare((2 + 8 * c) * 80 + 13, 15, e.shown[c]) == 0, "a customer is shown out of place",
          std::to_string(c));
  const size_t box = 2 + 8 * e.shown.size();
  const std::pair<size_t, RefSum> figures[] = {{4, e.openingDebit}, {5, e.openingCredit}, {6, e.debit},
                                                {7, e.credit},       {9, e.closingDebit},  {10, e.closingCredit}};
  for (const auto& [line, value] : figures) {
    // A figure too wide for its 17 places is 17 stars.
    std::string want = debitor::fuzz::RefFigure(value);
    std::string got = text.substr((box + line) * 80 + 42, 17);
    Check(got == want, "a total is wrong", "box line " + std::to_string(line + 1) + ": '" + got + "', expected '" +
                                                want + "'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  debitor::fuzz::Input input(data, size);
  const std::string from = debitor::fuzz::DateText(input), to = debitor::fuzz::DateText(input);
  const Presence salesAt = debitor::fuzz::ChoosePresence(input);
  const Presence paymentsAt = debitor::fuzz::ChoosePresence(input);
  const Presence dictionaryAt = debitor::fuzz::ChoosePresence(input);
  const bool rawDictionary = input.Byte() >= 240;
  std::vector<std::string> names = debitor::fuzz::MakeNames(input, 12);
  std::string dictionary = rawDictionary ? input.Bytes(300) : debitor::fuzz::DictionaryBytes(names);
  if (rawDictionary) {
    names.clear();
    for (size_t at = 0; at + 15 <= dictionary.size(); at += 15) names.push_back(dictionary.substr(at, 15));
  }
  const std::string sales = debitor::fuzz::JournalBytes(input, names, 24);
  const std::string payments = debitor::fuzz::JournalBytes(input, names, 24);
  debitor::fuzz::Place("SELL1.BAS", salesAt, sales);
  debitor::fuzz::Place("SELL2.BAS", paymentsAt, payments);
  debitor::fuzz::Place("salesmen.dic", dictionaryAt, dictionary);
  // Leftovers of an earlier report that the new one must empty.
  if (input.Flag()) debitor::fuzz::WriteFile("MAS.DAT", std::string(48, '\x7f'));
  if (input.Flag()) debitor::fuzz::WriteFile("MASX.DAT", std::string(30, 'x'));
  // The window over the report file: one line to the default.
  debitor::ReportRun run;
  run.WindowBytes = input.Flag() ? 80 * (1 + input.Below(40)) : debitor::kDefaultReportWindowBytes;

  debitor::HeadlessMachine machine;
  // Every message is read off the screen, then closed.
  std::string messages;
  debitor::fuzz::PrepareReportRun(machine, messages, 3);
  const debitor::Cells screenBefore = debitor::ScreenCells();
  const uint8_t depthBefore = debitor::ScreenSaveDepth();
  const int descriptors = debitor::fuzz::OpenDescriptors();

  bool made = false;
  try {
    if (debitor::CheckPeriod(from.data(), to.data(), run.Period)) {
      made = debitor::MakeAllCustomersReport(run);
      if (!made) {
        Check(messages.find("Отсутствуют данные !") != std::string::npos ||
                  messages.find("Ошибка чтения/записи на диск !") != std::string::npos,
              "the report failed without its message", messages);
      }
    }
  } catch (const debitor::ScriptExhausted&) {
    Fail("the report waited for more than its messages");
  }

  Check(debitor::fuzz::OpenDescriptors() == descriptors, "the report left a file open");
  Check(debitor::ScreenCells() == screenBefore, "the report did not put back the screen");
  Check(debitor::ScreenSaveDepth() == depthBefore, "the report did not pop its saved screen");
  Check(debitor::ProgressEnabled() == 0, "the progress window is still on");
  debitor::fuzz::CheckBooksUnchanged(salesAt, sales, paymentsAt, payments, dictionaryAt, dictionary);
  // A report that found its books made its work files and emptied them.
  const bool unreadable = salesAt == Presence::Directory || paymentsAt == Presence::Directory ||
                          dictionaryAt == Presence::Directory;
  const bool inputsThere = !unreadable &&
                           (salesAt == Presence::File || paymentsAt == Presence::File) &&
                           dictionaryAt == Presence::File;
  const bool periodRefused = messages.find("Неверный диапазон дат !") != std::string::npos;
  Check(periodRefused == !debitor::fuzz::ReadPeriod(from, to).ok, "the period is refused or taken against the calendar",
        from + " .. " + to);
  if (inputsThere && !periodRefused) {
    Check(debitor::fuzz::ReadFile("MAS.DAT").empty(), "MAS.DAT is not empty");
    Check(debitor::fuzz::ReadFile("MASX.DAT").empty(), "MASX.DAT is not empty");
  }
  if (made) {
    CheckReport(Oracle(debitor::fuzz::ReadPeriod(from, to), names, sales, salesAt == Presence::File, payments,
                       paymentsAt == Presence::File));
  } else if (inputsThere && !periodRefused) {
    Fail("the report failed over readable books", messages);
  }
  // A book that is there but cannot be read is a read error, not a missing
  // book.
  if (unreadable && !periodRefused)
    Check(!made && messages.find("Ошибка чтения/записи на диск !") != std::string::npos,
          "a directory in place of a book is not a read error", messages);
  return 0;
}
