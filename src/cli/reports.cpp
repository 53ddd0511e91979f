#include "cli/reports.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/book_fields.h"
#include "cli/output_file.h"
#include "cli/quiet_platform.h"
#include "cli/quiet_text.h"
#include "cli/snapshot.h"
#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "files/temporary_file.h"
#include "ledger/receivables.h"
#include "output/report_line.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "reports/firm_name.h"
#include "reports/statement_report.h"
#include "ledger/statement.h"
#include "reports/report_frame.h"
#include "reports/report_tables.h"

namespace debitor {

namespace {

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
  PutFileText(h, put);
  FileClose(h);
  FileDelete(file);
  return Done();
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

// The rows of the all-customers report kept in a private unnamed file: the
// name, whether it is in the dictionary and the three figures, 40 bytes a
// row, so that memory stays the same whatever the number of customers.
class RowStore {
 public:
  static constexpr size_t kRow = kDictionaryEntrySize + 1 + 3 * 8;
  ~RowStore() { FileClose(fd_); }
  bool Open() {
    if (!FileCreateTemporary(fd_)) return false;
    out_.emplace(fd_);
    return true;
  }
  void Put(const CustomerRow& row) {
    char bytes[kRow];
    std::memcpy(bytes, row.Name, kDictionaryEntrySize);
    bytes[kDictionaryEntrySize] = row.InDictionary ? 1 : 0;
    const Kopecks figures[3] = {row.Figures.Opening, row.Figures.Debit, row.Figures.Credit};
    std::memcpy(bytes + kDictionaryEntrySize + 1, figures, sizeof figures);
    out_->Put(std::string_view(bytes, kRow));
  }
  // Everything put made durable for reading back; false when a write failed.
  bool Close() { return out_->Flush(); }
  Outcome Each(const RowPut& put) {
    SequentialReader reader;
    reader.Start(fd_, 0);
    uint8_t bytes[kRow];
    while (reader.Read(bytes, kRow)) {
      CustomerRow row;
      row.Name = bytes;
      row.InDictionary = bytes[kDictionaryEntrySize] != 0;
      Kopecks figures[3];
      std::memcpy(figures, bytes + kDictionaryEntrySize + 1, sizeof figures);
      row.Figures = {figures[0], figures[1], figures[2]};
      std::vector<Cell> cells = BalanceCells(row.Name, row.InDictionary, row.Figures);
      if (!put(cells)) break;
    }
    return Done();
  }

 private:
  FileHandle fd_ = kNoFile;
  std::optional<BufferedOut> out_;
};

// Whether the format of the command line is made from the report file.
bool TextShape(const Invocation& inv) {
  const std::string* name = inv.Value("--format");
  const OutputFormat* format = FindOutputFormat(name ? *name : "txt");
  return format && !format->Table;
}

// The engine's pass over the books of the current directory: every customer
// with a balance or a turnover into rows.
Outcome SumAll(const LedgerPeriod& period, RowStore& rows, const std::string& dataDir) {
  LedgerBooks books;
  if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return LedgerFailure(s, dataDir);
  LedgerWork work;
  if (!CreatePrivateWork(work)) {
    CloseLedgerBooks(books);
    return Failure("cannot make the work files: " + ErrorText(errno));
  }
  LedgerStatus s = ShownCustomers(books, period, work, CommandWatch(), [&](const CustomerRow& row) {
    rows.Put(row);
    return true;
  });
  CloseLedgerWork(work);
  CloseLedgerBooks(books);
  if (s != LedgerStatus::Done) return LedgerFailure(s, dataDir);
  if (!rows.Close()) return Failure("cannot write a private file: no space or no access");
  return Done();
}

// The customer of the command line found, and his figures of the period,
// from the books of the current directory.
Outcome SumCustomer(const Invocation& inv, const LedgerPeriod& period, std::array<uint8_t, kDictionaryEntrySize>& name,
                    bool& inDictionary, AccountFigures& figures) {
  LedgerBooks books;
  if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return LedgerFailure(s, inv.DataDir);
  Outcome found = FindCustomer(inv.Operands.at(0), name, inDictionary);
  LedgerStatus s = LedgerStatus::Done;
  if (found.Ok())
    s = CustomerMovements(books, period, name.data(), CommandWatch(), [](const Movement&) { return true; }, figures);
  CloseLedgerBooks(books);
  if (!found.Ok()) return found;
  if (s != LedgerStatus::Done) return LedgerFailure(s, inv.DataDir);
  return Done();
}

}  // namespace

Outcome RunAllCustomersCommand(const Invocation& inv) {
  LedgerPeriod period;
  if (Outcome o = PeriodOf(inv, period); !o.Ok()) return o;
  RowStore rows;
  if (!rows.Open()) return Failure("cannot make a private file: " + ErrorText(errno));
  Answer answer;
  answer.Title = std::string(kAllCustomersSheet);
  answer.DocumentTitle = Cp866ToUtf8(ReportDocumentTitle("Полный отчет по покупателям", period));
  answer.Columns = BalanceColumns();
  answer.Rows = [&](const RowPut& put) { return rows.Each(put); };
  if (!TextShape(inv)) {
    // The books are read where they are; the rows wait in the private file
    // until the guards are let go.
    Outcome read = ReadBooksInPlace(inv.DataDir, kReportBooks, [&] { return SumAll(period, rows, inv.DataDir); });
    if (!read.Ok()) return read;
    return Deliver(inv, answer);
  }
  // The report file is made by the report's own code, in a private copy.
  BookSnapshot snapshot;
  if (Outcome taken = snapshot.Take(inv.DataDir, kReportBooks); !taken.Ok()) return taken;
  // The engine's pass says the figures that are not numbers.
  if (Outcome summed = SumAll(period, rows, inv.DataDir); !summed.Ok()) return summed;
  answer.Text = [&](const TextPut& put) {
    return ReportText(
        "ALL_SELL.TXT",
        [&] {
          ReportRun run(ReportRun::Quiet);
          run.Period = period;
          return MakeAllCustomersReport(run);
        },
        put);
  };
  return Deliver(inv, answer);
}

Outcome RunCustomerCommand(const Invocation& inv) {
  LedgerPeriod period;
  if (Outcome o = PeriodOf(inv, period); !o.Ok()) return o;
  std::array<uint8_t, kDictionaryEntrySize> name{};
  bool inDictionary = false;
  AccountFigures figures;
  auto read = [&] { return SumCustomer(inv, period, name, inDictionary, figures); };
  BookSnapshot snapshot;
  Outcome outcome = Done();
  if (!TextShape(inv)) {
    outcome = ReadBooksInPlace(inv.DataDir, kReportBooks, read);
  } else {
    outcome = snapshot.Take(inv.DataDir, kReportBooks);
    if (outcome.Ok()) outcome = read();
  }
  if (!outcome.Ok()) return outcome;

  Answer answer;
  answer.Title = std::string(kCustomerSheet);
  answer.DocumentTitle = Cp866ToUtf8(ReportDocumentTitle(
      inv.Has("--full") ? "Полный отчет по покупателю" : "Краткий отчет по покупателю", period, name.data()));
  answer.Columns = BalanceColumns();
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
    return ReportText(
        "SELL_REP.TXT",
        [&] {
          ReportRun run(ReportRun::Quiet);
          run.Period = period;
          return MakeCustomerReport(run, name.data(), kind);
        },
        put);
  };
  return Deliver(inv, answer);
}

namespace {

// Our firm's name (CP866): --firm, else FIRM.CFG of the data directory.
std::optional<std::string> FirmOf(const Invocation& inv) {
  if (const std::string* given = inv.Value("--firm")) {
    std::string name = CleanFirmName(Cp(*given));
    if (name.empty()) return std::nullopt;
    return name;
  }
  int fd = ::open((inv.DataDir + "/" + kFirmFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[256];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string text(buffer, static_cast<size_t>(got));
  std::string name = CleanFirmName(text);
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

Outcome RunStatementCommand(const Invocation& inv) {
  LedgerPeriod period;
  if (Outcome o = PeriodOf(inv, period); !o.Ok()) return o;
  std::optional<std::string> firm = FirmOf(inv);
  if (!firm)
    return Failure("no firm name: give --firm NAME, or set it in the program (customer report, \"Акт сверки\"), "
                   "which keeps it in " + std::string(kFirmFile) + " of the data directory");
  BookSnapshot snapshot;
  if (Outcome taken = snapshot.Take(inv.DataDir, kReportBooks); !taken.Ok()) return taken;
  std::array<uint8_t, kDictionaryEntrySize> name{};
  bool inDictionary = false;
  if (Outcome found = FindCustomer(inv.Operands.at(0), name, inDictionary); !found.Ok()) return found;

  Answer answer;
  answer.Title = std::string(kStatementSheet);
  answer.Columns = StatementColumns();
  answer.Rows = [&](const RowPut& put) {
    LedgerBooks books;
    if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return LedgerFailure(s, inv.DataDir);
    LedgerStatus s = StatementRows(books, period, name.data(), CommandWatch(), put);
    CloseLedgerBooks(books);
    // A put that gave false is the output's failure, which Deliver reports.
    if (s == LedgerStatus::Done || s == LedgerStatus::Stopped) return Done();
    return LedgerFailure(s, inv.DataDir);
  };
  answer.Text = [&](const TextPut& put) {
    return QuietReportText(
        [&](ReportRun& run, const LedgerBooks& books, FileHandle text) {
          run.Period = period;
          return WriteStatementText(run, books, name.data(), *firm, text);
        },
        [&](LedgerStatus status) { return LedgerFailure(status, inv.DataDir); }, put);
  };
  return Deliver(inv, answer);
}

}  // namespace debitor
