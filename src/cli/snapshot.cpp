#include "cli/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "cli/cleanup.h"
#include "cli/output_file.h"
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
  FileSeek(from, 0);
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  error = 0;
  for (;;) {
    uint32_t got = FileReadSome(from, static_cast<uint32_t>(buffer.size()), buffer.data());
    if (got == 0) break;
    if (!WriteAll(to, buffer.data(), got)) {
      error = errno;
      ok = false;
      break;
    }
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

}  // namespace

BookSnapshot::~BookSnapshot() {
  if (dir_.empty()) return;
  int dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    for (const KnownFile& f : kKnownFiles) unlinkat(dir, std::string(f.Name).c_str(), 0);
    close(dir);
  }
  rmdir(dir_.c_str());
  SetLeftoverDirectory("");
}

Outcome BookSnapshot::Take(const std::string& dataDir, std::span<const std::string_view> books) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/debitor-books.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return Failure("cannot make a private directory in " + pattern.substr(0, pattern.rfind('/')) + ": " + ErrorText(errno));
  dir_ = name.data();
  SetLeftoverDirectory(dir_);
  int dir = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Failure("cannot open the private directory " + dir_ + ": " + ErrorText(errno));
  if (chdir(dataDir.c_str()) != 0) {
    close(dir);
    return Failure("cannot enter the data directory " + dataDir + ": " + ErrorText(errno));
  }

  struct Open {
    std::string_view name;
    FileHandle handle = kNoFile;
  };
  std::vector<Open> open;
  Outcome outcome = Done();
  for (std::string_view book : books) {
    FileHandle h = kNoFile;
    if (FileOpenRead(h, book)) {
      open.push_back({book, h});
    } else if (FileExists(book)) {
      outcome = Failure("cannot read " + std::string(book) + " in " + dataDir);
      break;
    }
  }
  std::vector<std::string_view> interrupted;
  for (size_t i = 0; i < open.size() && outcome.Ok(); ++i) {
    int error = 0;
    if (!CopyInto(open[i].handle, dir, open[i].name, error)) {
      outcome = Failure("cannot copy " + std::string(open[i].name) + " from " + dataDir + ": " + ErrorText(error));
      break;
    }
    // A safety copy beside the book: a change was left half done.
    std::string copyName = SafetyCopyName(open[i].name);
    FileHandle copy = kNoFile;
    if (FileOpenRead(copy, copyName)) {
      std::string copied(copyName);
      bool ok = CopyInto(copy, dir, SafetyCopyName(open[i].name), error);
      FileClose(copy);
      if (!ok) {
        outcome = Failure("cannot copy " + copied + " from " + dataDir + ": " + ErrorText(error));
        break;
      }
      interrupted.push_back(open[i].name);
    }
  }
  for (Open& o : open) FileClose(o.handle);
  close(dir);
  if (!outcome.Ok()) return outcome;

  if (chdir(dir_.c_str()) != 0) return Failure("cannot enter the private directory " + dir_ + ": " + ErrorText(errno));
  for (std::string_view book : interrupted) {
    if (RecoverChange(book, RecordSizeOf(book)) == RecoveryResult::Failed)
      return Failure("a change of " + std::string(book) + " was left half done and cannot be undone in a copy");
  }
  return Done();
}

}  // namespace debitor
