// Damaged files, as a table of cases: each book, work and output file in
// turn damaged one way (a trailing fragment, binary junk, all 0xFF, NUL bytes
// in names, dates such as 99.99.99 and blanks, amounts such as 1e308, nan and
// 12,50, a directory or a FIFO in its place, no read or no write permission),
// then one operation that uses it: the two reports, the dictionary and
// journal storage, the journal listing, the help, the printer selection.
//
// Each case runs in a child process with a cap on file sizes and a time
// limit, so that a crash, a hang or a runaway write fails the case instead of
// the test program.  Every case must end with its message or its correct
// result; no book may change except through the change the operation makes
// (and only when it succeeds); no file may grow past a small bound.
//
// Permissions only bite a process that is not root: as root (CI), the child
// gives every file to an unprivileged user and becomes that user before the
// operation; where that cannot be done the permission cases are skipped with
// the reason.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "console/input.h"
#include "console/screen.h"
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "help/help.h"
#include "journals/journal_listing.h"
#include "journals/journal_storage.h"
#include "output/printing.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"
#include "support/machine.h"
#include "support/promised.h"
#include "upkeep/book_check.h"

namespace debitor::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kUnprivileged = 65534;         // nobody
constexpr rlim_t kFileSizeCap = 4u << 20;       // what a case may write at most, per file
constexpr uintmax_t kLargestFileAfter = 1u << 20;
constexpr unsigned kCaseSeconds = 30;

std::string Padded(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

std::string Record(std::string_view date, std::string_view customer, std::string_view amount) {
  return Padded(date, 8) + Padded("Д-1", 15) + Padded(customer, 15) + Padded("Товар", 15) + Padded(amount, 17);
}

// The books every case starts from: two sales and a payment of Альфа and Бета.
std::map<std::string, std::string> Books() {
  return {
      {"SELL1.BAS", Record("01.03.98", "Альфа", "100.00") + Record("05.03.98", "Бета", "20.50")},
      {"SELL2.BAS", Record("02.03.98", "Альфа", "30.00")},
      {"salesmen.dic", Padded("Альфа", 15) + Padded("Бета", 15) + Padded("Гамма", 15)},
      {"towar.dic", Padded("Товар", 15)},
      {"form_opl.dic", Padded("Наличные", 15)},
  };
}

// Binary junk, the same every run.
std::string Junk(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

enum class Damage {
  Fragment,     // 33 bytes of junk after the whole records
  Junk,         // the file replaced by binary junk
  AllFF,        // the file replaced by 0xFF bytes
  NulInNames,   // NUL bytes inside the customer names
  BadDates,     // dates 99.99.99 and blanks
  Huge,         // the first amount 1e308 (a sum that does not fit)
  NotANumber,   // the first amount nan
  Comma,        // the first amount 12,50
  Directory,    // a directory of that name
  Fifo,         // a FIFO of that name
  NoRead,       // mode 0200
  NoWrite,      // mode 0444
};

const char* DamageName(Damage d) {
  switch (d) {
    case Damage::Fragment: return "a trailing fragment";
    case Damage::Junk: return "binary junk";
    case Damage::AllFF: return "all 0xFF";
    case Damage::NulInNames: return "NUL bytes in names";
    case Damage::BadDates: return "dates 99.99.99 and blanks";
    case Damage::Huge: return "an amount 1e308";
    case Damage::NotANumber: return "an amount nan";
    case Damage::Comma: return "an amount 12,50";
    case Damage::Directory: return "a directory in its place";
    case Damage::Fifo: return "a FIFO in its place";
    case Damage::NoRead: return "no read permission";
    case Damage::NoWrite: return "no write permission";
  }
  return "?";
}

bool NeedsUnprivileged(Damage d) { return d == Damage::NoRead || d == Damage::NoWrite; }

// The damaged contents of a file (for the damages that keep a file).
std::string Damaged(const std::string& name, const std::string& bytes, Damage d) {
  const bool journal = name == "SELL1.BAS" || name == "SELL2.BAS";
  std::string s = bytes;
  switch (d) {
    case Damage::Fragment: return s + Junk(33);
    case Damage::Junk: return Junk(500);
    case Damage::AllFF: return std::string(700, '\xFF');
    case Damage::NulInNames:
      if (journal) {
        s[23 + 3] = '\0';  // the first record's customer
      } else {
        s[3] = '\0';  // the first entry
        s[16] = '\0';
      }
      return s;
    case Damage::BadDates:
      s.replace(0, 8, "99.99.99");
      if (s.size() >= 140) s.replace(70, 8, "        ");
      return s;
    case Damage::Huge: s.replace(53, 17, Padded("1e308", 17)); return s;
    case Damage::NotANumber: s.replace(53, 17, Padded("nan", 17)); return s;
    case Damage::Comma: s.replace(53, 17, Padded("12,50", 17)); return s;
    default: return s;
  }
}

enum class Op { AllCustomers, CustomerReport, Dictionary, GoodsDictionary, PaymentFormsDictionary, Journal, Listing,
                Help, PrinterSetup, Check };

const char* OpName(Op op) {
  switch (op) {
    case Op::AllCustomers: return "all-customers report";
    case Op::CustomerReport: return "customer report of Альфа";
    case Op::Dictionary: return "customers dictionary: open, insert Дельта";
    case Op::GoodsDictionary: return "goods dictionary: open, insert Дельта";
    case Op::PaymentFormsDictionary: return "payment forms dictionary: open, insert Дельта";
    case Op::Listing: return "sales journal: open, the listing";
    case Op::Journal: return "sales journal: open, insert a record of 03.03.98";
    case Op::Help: return "help";
    case Op::PrinterSetup: return "printer selection";
    case Op::Check: return "the books' check";
  }
  return "?";
}

// The figure (17 places) that starts at byte `at` of a file, trimmed.
std::string FigureAt(const std::string& file, size_t at) {
  if (file.size() < at + 17) return "?";
  std::string f = file.substr(at, 17);
  f.erase(0, f.find_first_not_of(' '));
  return f;
}

// What the operation ended with, as one line: "made <debit> <credit>" for a
// report, "shown" for the help, "ok", "io error", "no space" for storage, the
// printer name for the selection, or the first known message on the screen.
std::string RunOperation(Op op) {
  static const char* const kMessages[] = {"Отсутствуют данные !", "Ошибка чтения/записи на диск !",
                                          "Ошибка чтения с диска !", "Ошибка чтения/записи"};
  HeadlessMachine machine;
  ResetScreen();
  ResetInput();
  ResetFileFaults();
  InitMouse();
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    machine.terminal.Action([&] {
      for (int row = 0; row < kScreenRows; ++row) seen += Cp866ToUtf8(RowText(row), true) + "\n";
    });
    machine.terminal.Key(keys::kEnter);
  }
  auto message = [&]() -> std::string {
    for (const char* m : kMessages)
      if (seen.find(m) != std::string::npos) return m;
    return "no message";
  };
  try {
    switch (op) {
      case Op::AllCustomers: {
        ReportRun run;
        if (!CheckPeriod("        ", "        ", run.Period)) return "period refused";
        if (!MakeAllCustomersReport(run)) return message();
        const std::string file = ReadFileBytes("ALL_SELL.TXT");
        if (file.size() < 12 * 80 || file.size() % 80 != 0) return "a report of " + std::to_string(file.size()) + " bytes";
        const size_t box = file.size() - 12 * 80;
        return "made " + FigureAt(file, box + 6 * 80 + 42) + " " + FigureAt(file, box + 7 * 80 + 42);
      }
      case Op::CustomerReport: {
        ReportRun run;
        if (!CheckPeriod("        ", "        ", run.Period)) return "period refused";
        const std::string customer = Padded("Альфа", 15);
        if (!MakeCustomerReport(run, reinterpret_cast<const uint8_t*>(customer.data()), CustomerReportKind::Short))
          return message();
        const std::string file = ReadFileBytes("SELL_REP.TXT");
        if (file.size() != 11 * 80) return "a report of " + std::to_string(file.size()) + " bytes";
        return "made " + FigureAt(file, 640 + 20) + " " + FigureAt(file, 640 + 39);
      }
      case Op::Dictionary:
      case Op::GoodsDictionary:
      case Op::PaymentFormsDictionary: {
        DictionaryFile dict;
        DictionaryResult r = OpenDictionaryFile(dict, op == Op::Dictionary        ? CustomersDictionary()
                                                      : op == Op::GoodsDictionary ? GoodsDictionary()
                                                                                  : PaymentFormsDictionary());
        if (r == kDictionaryOk) r = RefreshDictionary(dict);
        if (r == kDictionaryOk) {
          const std::string word = Padded("Дельта", 15);
          std::memcpy(dict.WorkEntry.data(), word.data(), 15);
          r = InsertDictionaryEntry(dict);
        }
        CloseDictionaryFile(dict);
        return r == kDictionaryOk ? "ok" : r == kDictionaryNoSpace ? "no space" : "io error";
      }
      case Op::Journal: {
        JournalStorage journal;
        JournalResult r = OpenJournal(journal, SalesJournal());
        if (r == kJournalOk) r = RefreshJournal(journal);
        if (r == kJournalOk) {
          const std::string record = Record("03.03.98", "Бета", "7.00");
          journal.WorkRecord.fill(' ');
          std::memcpy(journal.WorkRecord.data(), record.data(), record.size());
          r = InsertJournalRecord(journal);
        }
        if (r == kJournalOk) CloseJournal(journal);
        return r == kJournalOk ? "ok" : r == kJournalNoSpace ? "no space" : "io error";
      }
      case Op::Listing: {
        JournalStorage journal;
        JournalResult r = OpenJournal(journal, SalesJournal());
        if (r == kJournalOk) r = RefreshJournal(journal);
        if (r != kJournalOk) return "io error";
        const bool written = WriteJournalListing(journal);
        CloseJournal(journal);
        return written ? "written" : message();
      }
      case Op::Help:
        ShowHelp();
        return seen.find("SELLSMEN.HLP") != std::string::npos && seen.find("Ошибка") == std::string::npos ? "shown"
                                                                                                      : message();
      case Op::PrinterSetup:
        SelectPrinter();
        return PrinterName().data();
      case Op::Check: {
        // How many findings, and the first.
        std::vector<std::string> lines;
        const bool sound = CheckBooks([&](const BookFinding& f) { lines.push_back(f.Line()); });
        if (sound != lines.empty()) return "sound but with findings";
        if (sound) return "sound";
        return std::to_string(lines.size()) + ", the first " + lines.front();
      }
    }
  } catch (const ScriptExhausted&) {
    return "waited for more input";
  }
  return "?";
}

struct Case {
  std::string file;
  Damage damage;
  Op op;
  std::string expected;
};

// Runs one case in a child.  Gives what the child reported, or why it gave
// nothing (a signal, a time-out).
std::string RunCase(const Case& c, bool dropPrivileges) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(pipeFds[0]);
    alarm(kCaseSeconds);
    rlimit cap{kFileSizeCap, kFileSizeCap};
    setrlimit(RLIMIT_FSIZE, &cap);
    if (dropPrivileges) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(".", ec))
        if (lchown(e.path().c_str(), kUnprivileged, kUnprivileged) != 0) _exit(3);
      if (setgroups(0, nullptr) != 0 || setresgid(kUnprivileged, kUnprivileged, kUnprivileged) != 0 ||
          setresuid(kUnprivileged, kUnprivileged, kUnprivileged) != 0)
        _exit(3);
    }
    if (c.damage == Damage::NoRead) chmod(c.file.c_str(), 0200);
    if (c.damage == Damage::NoWrite) chmod(c.file.c_str(), 0444);
    std::string outcome = RunOperation(c.op);
    ssize_t n = write(pipeFds[1], outcome.data(), outcome.size());
    _exit(n == static_cast<ssize_t>(outcome.size()) ? 0 : 4);
  }
  close(pipeFds[1]);
  std::string outcome;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) outcome.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGALRM ? "a hang (no end within " + std::to_string(kCaseSeconds) + " s)"
                                       : std::string("killed by signal ") + strsignal(WTERMSIG(status));
  }
  if (WEXITSTATUS(status) == 3) return "cannot drop privileges";
  if (WEXITSTATUS(status) != 0) return "exit code " + std::to_string(WEXITSTATUS(status));
  return outcome;
}

class DamagedFiles : public MachineTest {};

TEST_F(DamagedFiles, EveryCaseEndsWithItsMessageOrItsResult) {
  const std::string diskError = "Ошибка чтения/записи на диск !";
  const std::string noData = "Отсутствуют данные !";
  // The undamaged results: debit and credit of all customers; of Альфа.
  const std::string allFine = "made 120.50 30.00", oneFine = "made 100.00 30.00";
  const std::vector<Case> cases = {
      // The all-customers report over its inputs.
      {"SELL1.BAS", Damage::Fragment, Op::AllCustomers, allFine},
      {"SELL1.BAS", Damage::Junk, Op::AllCustomers, "made 0.00 30.00"},
      {"SELL1.BAS", Damage::AllFF, Op::AllCustomers, "made 0.00 30.00"},
      {"SELL1.BAS", Damage::NulInNames, Op::AllCustomers, allFine},  // summed under its own name
      // 99.99.99 reads as a day of 1999, in the period; a blank date as one before it.
      {"SELL1.BAS", Damage::BadDates, Op::AllCustomers, "made 100.00 30.00"},
      {"SELL1.BAS", Damage::Huge, Op::AllCustomers, "made ***************** 30.00"},
      {"SELL1.BAS", Damage::NotANumber, Op::AllCustomers, "made 20.50 30.00"},
      {"SELL1.BAS", Damage::Comma, Op::AllCustomers, "made 20.50 30.00"},
      {"SELL2.BAS", Damage::Huge, Op::AllCustomers, "made 120.50 *****************"},
      {"SELL2.BAS", Damage::AllFF, Op::AllCustomers, "made 120.50 0.00"},
      {"salesmen.dic", Damage::Fragment, Op::AllCustomers, allFine},
      {"salesmen.dic", Damage::Junk, Op::AllCustomers, allFine},  // every customer outside the dictionary
      {"salesmen.dic", Damage::AllFF, Op::AllCustomers, allFine},
      {"salesmen.dic", Damage::NulInNames, Op::AllCustomers, allFine},
      {"MAS.DAT", Damage::Junk, Op::AllCustomers, allFine},
      {"MASX.DAT", Damage::AllFF, Op::AllCustomers, allFine},
      {"ALL_SELL.TXT", Damage::Junk, Op::AllCustomers, allFine},
      // The customer report over its inputs.
      {"SELL1.BAS", Damage::Fragment, Op::CustomerReport, oneFine},
      {"SELL1.BAS", Damage::Junk, Op::CustomerReport, "made 0.00 30.00"},
      {"SELL1.BAS", Damage::AllFF, Op::CustomerReport, "made 0.00 30.00"},
      {"SELL1.BAS", Damage::NulInNames, Op::CustomerReport, "made 0.00 30.00"},  // not Альфа byte for byte
      {"SELL1.BAS", Damage::BadDates, Op::CustomerReport, oneFine},  // Альфа's is the 99.99.99
      {"SELL1.BAS", Damage::Huge, Op::CustomerReport, "made ***************** 30.00"},
      {"SELL1.BAS", Damage::NotANumber, Op::CustomerReport, "made 0.00 30.00"},
      {"SELL1.BAS", Damage::Comma, Op::CustomerReport, "made 0.00 30.00"},
      {"salesmen.dic", Damage::Junk, Op::CustomerReport, oneFine},  // only opened, never read
      {"SELL_REP.TXT", Damage::AllFF, Op::CustomerReport, oneFine},
      // The dictionary storage: whole entries, the fragment dropped by the change.
      {"salesmen.dic", Damage::Fragment, Op::Dictionary, "ok"},
      {"salesmen.dic", Damage::Junk, Op::Dictionary, "ok"},
      {"salesmen.dic", Damage::AllFF, Op::Dictionary, "ok"},
      {"salesmen.dic", Damage::NulInNames, Op::Dictionary, "ok"},
      // A safety copy that is not one (torn, or some other file): removed.
      {"salesmen.dic.undo", Damage::Junk, Op::Dictionary, "ok"},
      // The journal storage.
      {"SELL1.BAS", Damage::Fragment, Op::Journal, "ok"},
      {"SELL1.BAS", Damage::Junk, Op::Journal, "ok"},
      {"SELL1.BAS", Damage::AllFF, Op::Journal, "ok"},
      {"SELL1.BAS", Damage::BadDates, Op::Journal, "ok"},
      {"COORD.DAT", Damage::Junk, Op::Journal, "ok"},
      {"REPORT.TXT", Damage::Junk, Op::Listing, "written"},
      {"SELL1.BAS", Damage::AllFF, Op::Listing, "written"},
      {"SELL1.BAS.undo", Damage::AllFF, Op::Journal, "ok"},
      // The help over an older file; the printer set-up file.
      {"SELLSMEN.HLP", Damage::Junk, Op::Help, "shown"},
      {"PRINTER.STP", Damage::Junk, Op::PrinterSetup, "PRN"},
      // The books' check: each damage found, named with its file and record.
      {"SELL1.BAS", Damage::Fragment, Op::Check, "1, the first SELL1.BAS: record 3: a trailing fragment of 33 bytes (not a whole record)"},
      // (0xFF is the no-break space of CP866)
      {"SELL1.BAS", Damage::AllFF, Op::Check, "20, the first SELL1.BAS: record 1: the date '" + std::string(8 * 2, ' ').replace(0, 16, "\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0") + "' is not a date"},
      {"SELL1.BAS", Damage::NulInNames, Op::Check, "sound"},  // a name is any bytes
      {"SELL1.BAS", Damage::BadDates, Op::Check, "2, the first SELL1.BAS: record 1: the date '99.99.99' is not a date"},
      {"SELL1.BAS", Damage::Huge, Op::Check, "1, the first SELL1.BAS: record 1: the amount '1e308' is too large for any sum"},
      {"SELL1.BAS", Damage::NotANumber, Op::Check, "1, the first SELL1.BAS: record 1: the amount 'nan' is not a number"},
      {"SELL2.BAS", Damage::Comma, Op::Check, "1, the first SELL2.BAS: record 1: the amount '12,50' is not a number"},
      // 700 bytes: 46 entries all alike, 45 of them twice, and 10 bytes after them.
      {"salesmen.dic", Damage::AllFF, Op::Check, "46, the first salesmen.dic: record 2: '" + std::string(15 * 2, ' ').replace(0, 30, "\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0") + "' is there twice (as record 1)"},
      {"towar.dic", Damage::Fragment, Op::Check, "2, the first towar.dic: record 2: 'cz\u0430~\u0441\u044a\u0404=\u255f9m?\u0436x?' comes after '\u0422\u043e\u0432\u0430\u0440': out of order"},
      {"salesmen.dic.undo", Damage::Junk, Op::Check, "1, the first salesmen.dic.undo: a safety copy left behind: a change of salesmen.dic was cut off (the next start of the program undoes it)"},
      {"CHANGES.LOG", Damage::Junk, Op::Check, "4, the first CHANGES.LOG: the line after entry 0 (at byte 0) is not a whole entry or fails its hash"},
  };
  // A directory, a FIFO, no read and no write permission in place of each
  // file, for each operation that uses it.  A work or output file is written
  // and read back, so without either permission it cannot be made; a safety
  // copy that cannot be read or removed keeps its book closed (the change it
  // may hold is not lost).
  std::vector<Case> table = cases;
  struct Use {
    std::string file;
    Op op;
    std::string directory, fifo, noRead, noWrite;  // the expected outcomes
  };
  const std::vector<Use> uses = {
      {"SELL1.BAS", Op::AllCustomers, diskError, diskError, diskError, allFine},
      {"SELL2.BAS", Op::AllCustomers, diskError, diskError, diskError, allFine},
      {"salesmen.dic", Op::AllCustomers, diskError, diskError, diskError, allFine},
      {"MAS.DAT", Op::AllCustomers, diskError, diskError, diskError, diskError},
      {"MASX.DAT", Op::AllCustomers, diskError, diskError, diskError, diskError},
      {"ALL_SELL.TXT", Op::AllCustomers, diskError, diskError, diskError, diskError},
      {"SELL1.BAS", Op::CustomerReport, diskError, diskError, diskError, oneFine},
      {"SELL2.BAS", Op::CustomerReport, diskError, diskError, diskError, oneFine},
      {"salesmen.dic", Op::CustomerReport, diskError, diskError, diskError, oneFine},
      {"SELL_REP.TXT", Op::CustomerReport, noData, noData, noData, noData},
      {"salesmen.dic", Op::Dictionary, "io error", "io error", "io error", "io error"},
      {"salesmen.dic.undo", Op::Dictionary, "io error", "io error", "io error", "io error"},
      {"towar.dic", Op::GoodsDictionary, "io error", "io error", "io error", "io error"},
      {"form_opl.dic", Op::PaymentFormsDictionary, "io error", "io error", "io error", "io error"},
      {"REPORT.TXT", Op::Listing, "Ошибка чтения/записи", "Ошибка чтения/записи", "Ошибка чтения/записи",
       "Ошибка чтения/записи"},
      {"SELL1.BAS", Op::Journal, "io error", "io error", "io error", "io error"},
      {"COORD.DAT", Op::Journal, "io error", "io error", "io error", "io error"},
      {"SELL1.BAS.undo", Op::Journal, "io error", "io error", "io error", "io error"},
      {"SELLSMEN.HLP", Op::Help, diskError, diskError, diskError, diskError},
      {"PRINTER.STP", Op::PrinterSetup, "PRN", "PRN", "PRN", "PRN"},
      // A change whose log entry cannot be written is not made.
      {"CHANGES.LOG", Op::Dictionary, "io error", "io error", "io error", "io error"},
      {"CHANGES.LOG", Op::Journal, "io error", "io error", "io error", "io error"},
      {"SELL1.BAS", Op::Check, "1, the first SELL1.BAS: cannot be read (or is not a regular file)",
       "1, the first SELL1.BAS: cannot be read (or is not a regular file)",
       "1, the first SELL1.BAS: cannot be read (or is not a regular file)", "sound"},
  };
  for (const Use& u : uses) {
    table.push_back({u.file, Damage::Directory, u.op, u.directory});
    table.push_back({u.file, Damage::Fifo, u.op, u.fifo});
    table.push_back({u.file, Damage::NoRead, u.op, u.noRead});
    table.push_back({u.file, Damage::NoWrite, u.op, u.noWrite});
  }

  const bool root = geteuid() == 0;
  int skipped = 0;
  std::string skipReason;
  for (const Case& c : table) {
    SCOPED_TRACE(c.file + ", " + DamageName(c.damage) + ", " + OpName(c.op));
    // A fresh directory of books, the one file damaged.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    fs::permissions(dir, fs::perms::all, ec);  // the unprivileged user works here too
    std::map<std::string, std::string> books = Books();
    for (const auto& [name, bytes] : books) WriteFileBytes(name, bytes);
    if (c.damage == Damage::Directory) {
      fs::remove(c.file, ec);
      fs::create_directory(c.file);
      WriteFileBytes(c.file + "/inside", "x");
    } else if (c.damage == Damage::Fifo) {
      fs::remove(c.file, ec);
      ASSERT_EQ(mkfifo(c.file.c_str(), 0666), 0);
    } else {
      std::string start = books.count(c.file) ? books[c.file] : "an earlier file\r\n";
      WriteFileBytes(c.file, Damaged(c.file, start, c.damage));
    }
    std::map<std::string, std::string> before;
    for (const auto& [name, bytes] : books)
      if (fs::is_regular_file(name)) before[name] = ReadFileBytes(name);

    const bool drop = root && NeedsUnprivileged(c.damage);
    const std::string outcome = RunCase(c, drop);
    if (outcome == "cannot drop privileges") {
      ++skipped;
      skipReason = "running as root, and the child could not become uid " + std::to_string(kUnprivileged);
      continue;
    }
    EXPECT_EQ(outcome, c.expected);

    // No book changed but by the operation's own change, when it succeeded.
    const bool changes = (c.op == Op::Dictionary || c.op == Op::GoodsDictionary ||
                          c.op == Op::PaymentFormsDictionary || c.op == Op::Journal) &&
                         outcome == "ok";
    const std::string changed = c.op == Op::Dictionary               ? "salesmen.dic"
                                : c.op == Op::GoodsDictionary        ? "towar.dic"
                                : c.op == Op::PaymentFormsDictionary ? "form_opl.dic"
                                                                     : "SELL1.BAS";
    for (const auto& [name, bytes] : before) {
      fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
      const std::string now = ReadFileBytes(name);
      if (changes && name == changed) {
        const size_t size = name == "SELL1.BAS" ? 70 : 15;
        EXPECT_EQ(now.size(), (bytes.size() / size + 1) * size) << name << ": not one whole record more";
      } else {
        EXPECT_EQ(now, bytes) << name << " changed";
      }
    }
    if (c.damage == Damage::Directory) {
      EXPECT_TRUE(fs::is_directory(c.file)) << "the directory was replaced";
    }
    if (c.damage == Damage::Fifo) {
      EXPECT_TRUE(fs::is_fifo(c.file)) << "the FIFO was replaced";
    }
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      if (e.is_regular_file()) {
        EXPECT_LE(e.file_size(), kLargestFileAfter) << e.path() << " grew";
      }
    }
  }
  // Every other case has run and been checked; a failure among them still
  // fails the test.
  if (skipped > 0) DEBITOR_SKIP_PROMISED(std::to_string(skipped) + " permission case(s) not run: " + skipReason);
}

}  // namespace
}  // namespace debitor::test
