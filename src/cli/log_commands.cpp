/*
 * Runs the commands that read the change log, check the books and list or restore backups, each
 * turning an Invocation into an Outcome. RunLog works on a private snapshot: it recovers the
 * books, settles the log, then either verifies it or hands Deliver an Answer whose Rows and Text
 * both draw on EachEntry for the filtered entries. RunCheck and the backup commands instead change
 * into the data directory and work there. The current directory is state of the whole process, so
 * directory changes must come before the file access that relies on them.
 */
#include "cli/log_commands.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "changelog/change_log.h"
#include "changelog/log_verify.h"
#include "cli/answer.h"
#include "cli/snapshot.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "files/book_locks.h"
#include "files/known_files.h"
#include "upkeep/backup.h"
#include "upkeep/book_check.h"
#include "upkeep/log_view.h"

namespace debitor {

namespace {

// RunLog fills its cells by position, so the order here must match the indexes 0 to 8 used there.
constexpr Column kLogColumns[] = {
    {"time", "Время", CellKind::Text},          {"user", "Пользователь", CellKind::Text},
    {"book", "Книга", CellKind::Text},          {"operation", "Действие", CellKind::Text},
    {"before", "Было", CellKind::Text},         {"after", "Стало", CellKind::Text},
    {"terminal", "Терминал", CellKind::Text},   {"entry", "Запись", CellKind::Text},
    {"undoes", "Отменяет запись", CellKind::Text},
};

// Every book and the log: what the log's commands copy and guard.
std::vector<std::string_view> BooksAndLog() {
  // The views point at the names in kKnownFiles; RunLog and RunCheck share the list, so a file
  // added to that table with one of these three roles is covered by both.
  std::vector<std::string_view> names;
  for (const KnownFile& f : kKnownFiles)
    if (f.Role == FileRole::Journal || f.Role == FileRole::Dictionary || f.Role == FileRole::Log)
      names.push_back(f.Name);
  return names;
}

// The entry's local date as YYYYMMDD, from its time.
int EntryDay(const LogEntry& e) {
  // Characters 4 and 7 are skipped as separators: a time starting 2024-03-15 gives 2024 * 10000 +
  // 3 * 100 + 15 = 20240315. A shorter time gives 0, which a --from date shuts out and --to alone
  // lets through.
  if (e.Time.size() < 10) return 0;
  return std::atoi(e.Time.substr(0, 4).c_str()) * 10000 + std::atoi(e.Time.substr(5, 2).c_str()) * 100 +
         std::atoi(e.Time.substr(8, 2).c_str());
}

int DayOf(const CommandDate& d) { return d.Year * 10000 + d.Month * 100 + d.Day; }

// The entries the options ask for, one by one.
Outcome EachEntry(const Invocation& inv, const std::function<bool(const LogEntry&)>& take) {
  const std::string* book = inv.Value("--book");
  std::optional<CommandDate> from = inv.Date("--from"), to = inv.Date("--to");
  LogReader reader;
  if (!reader.Open()) {
    if (FileExists(kChangeLogName)) return Failure("cannot read " + std::string(kChangeLogName));
    return Done();  // no change made yet
  }
  LogEntry e;
  for (;;) {
    LogReader::Status s = reader.Next(e);
    // A torn end counts as the normal end of the log, so the entries before it are still shown and
    // the command succeeds.
    if (s == LogReader::End || s == LogReader::Torn) return Done();
    if (s == LogReader::ReadError) return Failure("cannot read " + std::string(kChangeLogName));
    if (s == LogReader::Damaged) continue;  // (log --verify names it)
    if (book && !NamesEqualIgnoringCase(*book, e.Book)) continue;
    const int day = EntryDay(e);
    // Both bounds are inclusive, and an entry past --to is skipped without ending the pass, so
    // nothing here depends on the entries being in date order.
    if ((from && day < DayOf(*from)) || (to && day > DayOf(*to))) continue;
    if (!take(e)) return Done();
  }
}

std::string Utf8Fields(const LogEntry& e, const std::string& record) {
  std::string s = Cp866ToUtf8(JoinedFields(e.Book, record));
  // The cast matters: in UTF-8 a Cyrillic letter's bytes are 0x80 and above, which a signed char
  // holds as negative numbers, so without it they would all become question marks.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return s;
}

Outcome Verify() {
  LogVerdict v = VerifyChangeLog();
  if (v.ReadFailed) return Failure("cannot read " + std::string(kChangeLogName));
  if (!v.Sound()) {
    std::string first = v.Findings.front().Text;
    std::printf("%s: %s\n", std::string(kChangeLogName).c_str(), first.c_str());
    std::fflush(stdout);
    return {1, ""};
  }
  std::printf("%s: %llu entries; the chain is whole and the books are as it ends\n",
              std::string(kChangeLogName).c_str(), static_cast<unsigned long long>(v.Entries));
  return std::fflush(stdout) == 0 ? Done() : Failure("cannot write the standard output");
}

}  // namespace

Outcome RunLog(const Invocation& inv) {
  if (const std::string* book = inv.Value("--book")) {
    if (BookRecordSizeOf(*book) == 0) return WrongCommandLine("--book: '" + *book + "' is not a book");
  }
  // The books and the log as of one moment (no change in progress), in a
  // private copy; a change a crash cut off is undone there and the log
  // settled, as the program's next start does.
  BookSnapshot snapshot;
  std::vector<std::string_view> names = BooksAndLog();
  if (Outcome taken = snapshot.Take(inv.DataDir, names); !taken.Ok()) return taken;
  // Must follow Take and come before both ways of reading the log, which could otherwise see a
  // change cut off half way.
  RecoverBooks();
  SettleChangeLog();
  if (inv.Has("--verify")) return Verify();

  Answer answer;
  answer.Title = "Журнал изменений";
  answer.Columns = kLogColumns;
  answer.Rows = [&](const RowPut& put) {
    std::vector<Cell> cells(std::size(kLogColumns));
    bool ok = true;
    Outcome read = EachEntry(inv, [&](const LogEntry& e) {
      cells[0] = TextCell(e.Time);
      cells[1] = TextCell(e.User);
      cells[2] = TextCell(e.Book);
      cells[3] = TextCell(std::string(LogOperationName(e.Operation)));
      cells[4] = TextCell(Utf8Fields(e, e.Before));
      cells[5] = TextCell(Utf8Fields(e, e.After));
      cells[6] = TextCell(e.Terminal);
      cells[7] = TextCell(std::to_string(e.Seq));
      cells[8] = TextCell(e.Operation == LogOperation::Undo ? std::to_string(e.Target) : "");
      ok = put(cells);
      return ok;
    });
    return read;
  };
  answer.Text = [&](const TextPut& put) {
    // The text layout is in CP866, so the title goes through Cp; once a put fails, ok stays false,
    // later puts are skipped and EachEntry stops.
    bool ok = put(Cp("Журнал изменений\r\n\r\n"));
    Outcome read = EachEntry(inv, [&](const LogEntry& e) {
      for (const std::string& line : LogEntryLines(e)) ok = ok && put(line + "\r\n");
      ok = ok && put(std::string(78, ' ') + "\r\n");
      return ok;
    });
    return read;
  };
  return Deliver(inv, answer);
}

Outcome RunCheck(const Invocation& inv) {
  if (chdir(inv.DataDir.c_str()) != 0) return Failure("cannot enter the data directory " + inv.DataDir);
  // Read in place (a safety copy left behind is a finding), under the books'
  // read guards so that no change is in progress meanwhile.
  std::vector<std::string> guarded;
  for (std::string_view n : BooksAndLog()) guarded.emplace_back(n);
  BookReadGuard guard;
  // Failed takes the named book off the list and tries again with the rest: if the second of three
  // cannot be guarded, the next round asks for the first and third.
  for (;;) {
    BookReadResult r = guard.Take(guarded, kReadWaitMs);
    if (r == BookReadResult::Held) break;
    if (r == BookReadResult::Busy)
      return Failure("a change of " + guard.Book() + " is in progress and did not end within " +
                     std::to_string(kReadWaitMs / 1000) + " s; try again");
    if (r == BookReadResult::Failed) {
      // (the check says it cannot be read)
    }
    std::erase_if(guarded, [&](const std::string& b) { return NamesEqualIgnoringCase(b, guard.Book()); });
  }
  std::string out;
  bool sound = CheckBooks([&](const BookFinding& f) {
    out += f.Line();
    out += '\n';
  });
  if (std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return Failure("cannot write the standard output");
  return sound ? Done() : Outcome{1, ""};
}

Outcome RunBackupList(const Invocation& inv) {
  if (chdir(inv.DataDir.c_str()) != 0) return Failure("cannot enter the data directory " + inv.DataDir);
  std::vector<SnapshotInfo> all;
  // Kept until the list is out, so the snapshots that were gathered are printed even when the
  // command then fails.
  const bool read = ListSnapshots(all);
  std::string out;
  for (const SnapshotInfo& s : all) {
    out += s.Name + "  " + s.Date + "  " + std::to_string(s.Size);
    for (const auto& [file, count] : s.Counts) out += "  " + file + " " + std::to_string(count);
    out += '\n';
  }
  if (std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return Failure("cannot write the standard output");
  if (!read) return Failure("a snapshot in " + inv.DataDir + "/" + kBackupDir + " cannot be read whole");
  return Done();
}

Outcome RunBackupRestore(const Invocation& inv) {
  const std::string* to = inv.Value("--to");
  if (!to || to->empty()) return WrongCommandLine("backup restore needs --to DIR");
  std::string target = *to;
  if (target[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (!here) return Failure("cannot tell the current directory");
    // Made absolute before the chdir below, which would otherwise move a relative target into the
    // data directory: --to out, given in /srv/work, means /srv/work/out.
    target = std::string(here) + "/" + target;
    free(here);
  }
  if (chdir(inv.DataDir.c_str()) != 0) return Failure("cannot enter the data directory " + inv.DataDir);
  std::string error;
  if (!RestoreSnapshot(inv.Operands.at(0), target, error)) return Failure(error);
  return Done();
}

}  // namespace debitor
