#include "cli/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cli/cleanup.h"
#include "cli/output_file.h"
#include "common/strings.h"
#include "files/book_locks.h"
#include "files/file_services.h"
#include "files/known_files.h"
#include "files/safe_rewrite.h"

namespace debitor {

namespace {

uint32_t RecordSizeOf(std::string_view book) {
  for (const KnownFile& f : kKnownFiles)
    if (f.Name == book) return BookRecordSize(f.Role);
  return 0;
}

// Copies the open file into a new file of that name in the directory.
bool CopyInto(FileHandle from, int dir, std::string_view name, int& error) {
  std::string n(name);
  int to = openat(dir, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (to < 0) {
    error = errno;
    return false;
  }
  bool ok = true;
  error = 0;
  // Within one file system the kernel copies (or shares the blocks, where
  // the file system can); elsewhere the bytes come through a buffer.
  const uint64_t size = FileSize(from);  // leaves the position at the end
  FileSeek(from, 0);
  uint64_t copied = 0;
  while (copied < size) {
    ssize_t moved = copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - copied), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    copied += static_cast<uint64_t>(moved);
  }
  FileSeek(from, copied);
  std::vector<char> buffer(copied == size ? 0 : 1 << 20);
  for (; copied < size;) {
    uint32_t got = FileReadSome(from, static_cast<uint32_t>(buffer.size()), buffer.data());
    if (got == 0) break;
    if (!WriteAll(to, buffer.data(), got)) {
      error = errno;
      ok = false;
      break;
    }
    copied += got;
  }
  // A read that failed part way shows as a copy shorter than the file.
  if (ok && static_cast<uint64_t>(lseek(to, 0, SEEK_END)) != FileSize(from)) {
    error = EIO;
    ok = false;
  }
  if (close(to) != 0 && ok) {
    error = errno;
    ok = false;
  }
  return ok;
}

// Copies the book of the data directory (the current one), found in any
// letter case, into the private directory under its own name; a book that
// is not there is left out.
Outcome CopyBook(std::string_view book, int dir, const std::string& dataDir) {
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, book)) {
    if (FileExists(book)) return Failure("cannot read " + std::string(book) + " in " + dataDir);
    return Done();
  }
  int error = 0;
  bool ok = CopyInto(h, dir, book, error);
  FileClose(h);
  if (!ok) return Failure("cannot copy " + std::string(book) + " from " + dataDir + ": " + ErrorText(error));
  return Done();
}

// What a guard that is not held comes to.
Outcome GuardFailure(BookReadResult r, const BookReadGuard& guard, const std::string& dataDir) {
  if (r == BookReadResult::Busy)
    return Failure("a change of " + guard.Book() + " in " + dataDir + " is in progress and did not end within " +
                   std::to_string(kReadWaitMs / 1000) + " s; try again");
  return Failure("cannot read " + guard.Book() + " in " + dataDir);
}

}  // namespace

BookSnapshot::~BookSnapshot() {
  if (dir_.empty()) return;
  int dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    for (const KnownFile& f : kKnownFiles) unlinkat(dir, std::string(f.Name).c_str(), 0);
    close(dir);
  }
  rmdir(dir_.c_str());
}

Outcome BookSnapshot::Take(const std::string& dataDir, std::span<const std::string_view> books) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/debitor-books.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return Failure("cannot make a private directory in " + pattern.substr(0, pattern.rfind('/')) + ": " + ErrorText(errno));
  dir_ = name.data();
  int dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Failure("cannot open the private directory " + dir_ + ": " + ErrorText(errno));
  if (chdir(dataDir.c_str()) != 0) {
    close(dir);
    return Failure("cannot enter the data directory " + dataDir + ": " + ErrorText(errno));
  }

  std::vector<std::string> guarded(books.begin(), books.end());
  std::vector<std::string_view> pending;  // a change cut off by a crash
  Outcome outcome = Done();
  BookReadGuard guard;
  for (;;) {
    BookReadResult r = guard.Take(guarded, kReadWaitMs);
    if (r == BookReadResult::Held) break;
    if (r != BookReadResult::RecoveryPending) {
      outcome = GuardFailure(r, guard, dataDir);
    } else {
      // Read apart from the others, its safety copy first.
      for (std::string_view book : books)
        if (NamesEqualIgnoringCase(book, guard.Book())) pending.push_back(book);
      std::erase_if(guarded, [&](const std::string& b) { return NamesEqualIgnoringCase(b, guard.Book()); });
      if (!pending.empty() && NamesEqualIgnoringCase(pending.back(), guard.Book())) continue;
      outcome = Failure("cannot read " + guard.Book() + " in " + dataDir);
    }
    close(dir);
    return outcome;
  }
  // The guarded books, copied while no change can begin.
  for (const std::string& book : guarded) {
    outcome = CopyBook(book, dir, dataDir);
    if (!outcome.Ok()) break;
  }
  guard.Release();
  // A book whose change was cut off is changed by nothing but the undoing
  // of a starting interactive copy: its safety copy, copied first, puts the
  // book back whatever part of the undoing the copy of the book saw.
  std::vector<std::string_view> interrupted;
  for (std::string_view book : pending) {
    if (!outcome.Ok()) break;
    std::string copyName = SafetyCopyName(book);
    outcome = CopyBook(copyName, dir, dataDir);
    if (outcome.Ok()) outcome = CopyBook(book, dir, dataDir);
    if (!outcome.Ok()) break;
    // When an interactive copy has put the book back meanwhile (and may be
    // changing it again), the book is copied anew under its guard.
    BookReadGuard again;
    if (again.Take({book}, kReadWaitMs) == BookReadResult::Held) {
      unlinkat(dir, copyName.c_str(), 0);
      unlinkat(dir, std::string(book).c_str(), 0);
      outcome = CopyBook(book, dir, dataDir);
    } else {
      interrupted.push_back(book);
    }
  }
  close(dir);
  if (!outcome.Ok()) return outcome;

  if (chdir(dir_.c_str()) != 0) return Failure("cannot enter the private directory " + dir_ + ": " + ErrorText(errno));
  for (std::string_view book : interrupted) {
    if (!BookUsable(RecoverChange(book, RecordSizeOf(book))))
      return Failure("a change of " + std::string(book) + " was left half done and cannot be undone in a copy");
  }
  return Done();
}

}  // namespace debitor

namespace debitor {

Outcome ReadBooksInPlace(const std::string& dataDir, std::span<const std::string_view> books,
                         const std::function<Outcome()>& read) {
  if (chdir(dataDir.c_str()) != 0)
    return Failure("cannot enter the data directory " + dataDir + ": " + ErrorText(errno));
  BookReadGuard guard;
  BookReadResult r = guard.Take(std::vector<std::string>(books.begin(), books.end()), kReadWaitMs);
  if (r == BookReadResult::Held) return read();
  if (r != BookReadResult::RecoveryPending) return GuardFailure(r, guard, dataDir);
  BookSnapshot copy;
  if (Outcome taken = copy.Take(dataDir, books); !taken.Ok()) return taken;
  return read();
}

}  // namespace debitor
