#include "cli/reports.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/book_fields.h"
#include "cli/quiet_platform.h"
#include "cli/snapshot.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "ledger/receivables.h"
#include "output/report_line.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr Column kBalanceColumns[] = {
    {"customer", "Покупатель", CellKind::Text},       {"in_dictionary", "В словаре", CellKind::Flag},
    {"opening", "Сальдо на начало", CellKind::Amount}, {"debit", "Дебет", CellKind::Amount},
    {"credit", "Кредит", CellKind::Amount},           {"closing", "Сальдо на конец", CellKind::Amount},
};

constexpr std::string_view kReportBooks[] = {kSalesJournalFile, kPaymentsJournalFile, kCustomersFile};

LedgerDate ToLedger(const CommandDate& d) {
  // The books' dates run from 1990 to 2089; a period bound outside them
  // holds all of them or none, as it stands.
  int year = d.Year < 1900 ? 1900 : d.Year;
  return {static_cast<uint16_t>(year - 1900), static_cast<uint16_t>(d.Month), static_cast<uint16_t>(d.Day)};
}

// The period of --from and --to; from the earliest to the last date of the
// books when not given.
Outcome PeriodOf(const Invocation& inv, LedgerPeriod& period) {
  if (std::optional<CommandDate> from = inv.Date("--from")) period.From = ToLedger(*from);
  if (std::optional<CommandDate> to = inv.Date("--to")) period.To = ToLedger(*to);
  if (!OnOrBefore(period.From, period.To)) {
    char from[10], to[10];
    FormatDate(period.From.Year, period.From.Month, period.From.Day, from);
    FormatDate(period.To.Year, period.To.Month, period.To.Day, to);
    return WrongCommandLine("the period runs backwards: from " + std::string(from, 10) + " to " + std::string(to, 10));
  }
  return Done();
}

// Says on standard error that a record's amount is not a number, with the
// text the private copy holds.
void SayNotANumber(const char* journal, uint64_t record) {
  char amount[17];
  std::memset(amount, ' ', sizeof amount);
  FileHandle h = kNoFile;
  if (FileOpenRead(h, journal)) {
    FileSeek(h, (record - 1) * kJournalRecordSize + kAmountOffset);
    if (!FileRead(h, sizeof amount, amount)) std::memset(amount, ' ', sizeof amount);
    FileClose(h);
  }
  BookKopecks(amount, journal, record);
}

LedgerWatch CommandWatch() {
  LedgerWatch watch;
  watch.NotANumber = &SayNotANumber;
  return watch;
}

Outcome LedgerFailure(LedgerStatus status, const std::string& dataDir) {
  if (status == LedgerStatus::NoData) {
    if (!FileExists(kCustomersFile)) return Failure("no customers dictionary (" + std::string(kCustomersFile) + ") in " + dataDir);
    return Failure("no journals (" + std::string(kSalesJournalFile) + ", " + kPaymentsJournalFile + ") in " + dataDir);
  }
  return Failure("cannot read the books copied from " + dataDir);
}

std::vector<Cell> BalanceCells(const uint8_t* name, bool inDictionary, const AccountFigures& f) {
  return {TextCell(FieldText(reinterpret_cast<const char*>(name), kDictionaryEntrySize)),
          FlagCell(inDictionary),
          AmountCell(f.Opening),
          AmountCell(f.Debit),
          AmountCell(f.Credit),
          AmountCell(f.Closing())};
}

// The report file the interactive program makes, made in the private
// directory by its own code, handed to put.
template <class Make>
Outcome ReportText(const char* file, Make make, const TextPut& put) {
  bool made;
  {
    QuietPlatform quiet;
    made = make();
  }
  if (!made) return Failure(std::string("cannot make ") + file + " in the private directory");
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, file)) return Failure(std::string("cannot read ") + file + " in the private directory");
  std::vector<char> buffer(1 << 16);
  Outcome outcome = Done();
  for (;;) {
    uint32_t got = FileReadSome(h, static_cast<uint32_t>(buffer.size()), buffer.data());
    if (got == 0) break;
    if (!put(std::string_view(buffer.data(), got))) break;
  }
  FileClose(h);
  FileDelete(file);
  return outcome;
}

void SetReportPeriod(const LedgerPeriod& period) {
  PeriodFrom = period.From;
  PeriodTo = period.To;
}

// The customer's 15 bytes as the books hold them: the dictionary's entry
// that the name matches (Cyrillic case ignored, Latin case kept), else the
// first journal record's customer that it matches.
Outcome FindCustomer(const std::string& name, std::array<uint8_t, kDictionaryEntrySize>& found, bool& inDictionary) {
  std::string wanted = Cp(name);
  if (wanted.size() > kDictionaryEntrySize || wanted.empty())
    return Failure("no customer '" + name + "' (a name has 1 to 15 characters)");
  wanted.resize(kDictionaryEntrySize, ' ');
  struct Source {
    const char* file;
    uint32_t size, offset;
    bool dictionary;
  } sources[] = {{kCustomersFile, kDictionaryEntrySize, 0, true},
                 {kSalesJournalFile, kJournalRecordSize, kCustomerOffset, false},
                 {kPaymentsJournalFile, kJournalRecordSize, kCustomerOffset, false}};
  for (const Source& s : sources) {
    FileHandle h = kNoFile;
    if (!FileOpenRead(h, s.file)) continue;
    SequentialReader reader;
    reader.Start(h, 0);
    std::vector<uint8_t> record(s.size);
    bool hit = false;
    while (!hit && reader.Read(record.data(), s.size)) {
      if (EntriesEqual(record.data() + s.offset, wanted.data(), kDictionaryEntrySize)) {
        std::memcpy(found.data(), record.data() + s.offset, kDictionaryEntrySize);
        hit = true;
      }
    }
    FileClose(h);
    if (hit) {
      inDictionary = s.dictionary;
      return Done();
    }
  }
  return Failure("no customer '" + name + "' in " + kCustomersFile + " or the journals");
}

}  // namespace

Outcome RunAllCustomersCommand(const Invocation& inv) {
  LedgerPeriod period;
  if (Outcome o = PeriodOf(inv, period); !o.Ok()) return o;
  BookSnapshot snapshot;
  if (Outcome taken = snapshot.Take(inv.DataDir, kReportBooks); !taken.Ok()) return taken;
  LedgerBooks books;
  if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return LedgerFailure(s, inv.DataDir);

  Answer answer;
  answer.Title = "Все покупатели";
  answer.Columns = kBalanceColumns;
  answer.Rows = [&](const RowPut& put) {
    LedgerWork work;
    if (!CreatePrivateWork(work)) return Failure("cannot make the work files in the private directory");
    CustomerBalances all(books, period, work, CommandWatch());
    LedgerStatus s = all.Prepare();
    if (s == LedgerStatus::Done) s = all.Sum();
    bool putFailed = false;
    if (s == LedgerStatus::Done)
      s = all.ForEach([&](const CustomerRow& row) {
        if (row.Figures.Empty()) return true;
        std::vector<Cell> cells = BalanceCells(row.Name, row.InDictionary, row.Figures);
        putFailed = !put(cells);
        return !putFailed;
      });
    CloseLedgerWork(work);
    if (s == LedgerStatus::Done || putFailed) return Done();
    return LedgerFailure(s, inv.DataDir);
  };
  answer.Text = [&](const TextPut& put) {
    // The figures that are not numbers are said by the engine's pass.
    Outcome rows = answer.Rows([](std::span<const Cell>) { return true; });
    if (!rows.Ok()) return rows;
    CloseLedgerBooks(books);
    SetReportPeriod(period);
    return ReportText("ALL_SELL.TXT", [] { return MakeAllCustomersReport(); }, put);
  };
  Outcome outcome = Deliver(inv, answer);
  CloseLedgerBooks(books);
  return outcome;
}

Outcome RunCustomerCommand(const Invocation& inv) {
  LedgerPeriod period;
  if (Outcome o = PeriodOf(inv, period); !o.Ok()) return o;
  BookSnapshot snapshot;
  if (Outcome taken = snapshot.Take(inv.DataDir, kReportBooks); !taken.Ok()) return taken;
  LedgerBooks books;
  if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return LedgerFailure(s, inv.DataDir);
  std::array<uint8_t, kDictionaryEntrySize> name{};
  bool inDictionary = false;
  if (Outcome o = FindCustomer(inv.Operands.at(0), name, inDictionary); !o.Ok()) {
    CloseLedgerBooks(books);
    return o;
  }
  AccountFigures figures;
  LedgerStatus s = CustomerMovements(books, period, name.data(), CommandWatch(),
                                     [](const Movement&) { return true; }, figures);
  CloseLedgerBooks(books);
  if (s != LedgerStatus::Done) return LedgerFailure(s, inv.DataDir);

  Answer answer;
  answer.Title = "Покупатель";
  answer.Columns = kBalanceColumns;
  answer.Rows = [&](const RowPut& put) {
    std::vector<Cell> cells = BalanceCells(name.data(), inDictionary, figures);
    put(cells);
    return Done();
  };
  const CustomerReportKind kind = inv.Has("--full") ? CustomerReportKind::Full : CustomerReportKind::Short;
  answer.Text = [&](const TextPut& put) {
    // The report is not made for an account with nothing to show.
    if (figures.Empty())
      return Failure("the customer '" + inv.Operands.at(0) + "' has no balance and no turnover in the period");
    SetReportPeriod(period);
    return ReportText("SELL_REP.TXT", [&] { return MakeCustomerReport(name.data(), kind); }, put);
  };
  return Deliver(inv, answer);
}

}  // namespace debitor
