/*
 * Packs the books into a compressed tar, proves it by reading it back, and lists, prunes and
 * unpacks such archives. MakeSnapshot drives the writing: AddFile feeds libarchive, which hands
 * its output to WriteToSink; ReadBackMatches then pulls the archive back through ReadFromSource
 * and compares it with the books, and after a match it is renamed into backup/ and Prune runs.
 * SnapshotName and DateOfName tie a day to a file name, so the directory itself is the index of
 * snapshots. The names of the books and of backup/ are relative, so the current directory must be
 * that of the books.
 */
#include "upkeep/backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "changelog/change_log.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "files/known_files.h"

namespace debitor {

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr int kKeepDays = 30;
constexpr int kKeepMonths = 12;

// The files a snapshot holds: the books and the log, by their names on disk.
std::vector<std::string> SnapshotFiles() {
  std::vector<std::string> names;
  for (const KnownFile& f : kKnownFiles)
    if (f.Role == FileRole::Journal || f.Role == FileRole::Dictionary || f.Role == FileRole::Log)
      names.emplace_back(f.Name);
  return names;
}

std::string SnapshotName(const std::string& date) { return "books-" + date + ".tar.zst"; }

// The day of a snapshot's name, empty when the name is not one.
std::string DateOfName(const std::string& name) {
  // The length is 6 for "books-", 10 for the date and 8 for ".tar.zst", 24 in all; with it
  // settled, the substr calls below stay within the name.
  if (name.size() != 24 || name.rfind("books-", 0) != 0 || name.substr(16) != ".tar.zst") return "";
  std::string d = name.substr(6, 10);
  // Checks the shape alone: dashes at 4 and 7, digits elsewhere. Nothing but digits and dashes
  // gets through, so an accepted name holds no path separator.
  for (size_t i = 0; i < d.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? d[i] != '-' : (d[i] < '0' || d[i] > '9')) return "";
  }
  return d;
}

// --- writing through the file services ---

struct Sink {
  FileHandle handle = kNoFile;
  bool failed = false;
};

la_ssize_t WriteToSink(struct archive*, void* data, const void* buffer, size_t length) {
  auto* sink = static_cast<Sink*>(data);
  // The flag sticks: after one failed block no later one is written, and MakeSnapshot sees the
  // failure even if libarchive's own answer were lost. Returning -1 is how the callback reports an
  // error to libarchive.
  if (sink->failed || !FileWriteBlock(sink->handle, static_cast<uint32_t>(length), buffer)) {
    sink->failed = true;
    return -1;
  }
  return static_cast<la_ssize_t>(length);
}

// The buffer lives here and not in the callback because libarchive goes on using the returned
// pointer after ReadFromSource has returned.
struct Source {
  FileHandle handle = kNoFile;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBlock);
  bool failed = false;
};

la_ssize_t ReadFromSource(struct archive*, void* data, const void** out) {
  auto* source = static_cast<Source*>(data);
  // A count of 0 tells libarchive that the input has ended.
  const uint32_t got = FileReadSome(source->handle, static_cast<uint32_t>(source->buffer.size()), source->buffer.data());
  *out = source->buffer.data();
  return static_cast<la_ssize_t>(got);
}

// Adds one file of the data directory to the archive.
bool AddFile(struct archive* a, const std::string& name) {
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, name)) return false;
  // A tar header carries the size and comes before the data, so the size is fixed here and exactly
  // that many bytes must follow; a file that yields fewer fails the snapshot.
  const uint64_t size = FileSize(h);
  FileSeek(h, 0);
  struct archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name.c_str());
  archive_entry_set_size(e, static_cast<la_int64_t>(size));
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_mtime(e, std::time(nullptr), 0);
  bool ok = archive_write_header(a, e) == ARCHIVE_OK;
  archive_entry_free(e);
  std::vector<uint8_t> buffer(kBlock);
  // 150000 bytes go out as 65536, 65536 and 18928. An empty file skips the loop and is stored as
  // its header alone.
  for (uint64_t left = size; ok && left > 0;) {
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(left, buffer.size()));
    if (FileReadSome(h, want, buffer.data()) != want) ok = false;
    else ok = archive_write_data(a, buffer.data(), want) == static_cast<la_ssize_t>(want);
    left -= want;
  }
  FileClose(h);
  return ok;
}

// A reader of what the snapshots are: tar compressed with zstd.
struct archive* NewSnapshotReader() {
  struct archive* a = archive_read_new();
  archive_read_support_filter_zstd(a);
  archive_read_support_format_tar(a);
  return a;
}

// Reads the archive in `temp` back and compares every member with the file
// of the data directory it was made from: the same files, the same bytes.
bool ReadBackMatches(const std::vector<std::string>& files) {
  // The books must stay unchanged between AddFile and this comparison, or a good archive is turned
  // down.
  Source source;
  if (!FileOpenRead(source.handle, kBackupTemp)) return false;
  FileSeek(source.handle, 0);
  struct archive* a = NewSnapshotReader();
  bool ok = archive_read_open(a, &source, nullptr, &ReadFromSource, nullptr) == ARCHIVE_OK;
  std::set<std::string> seen;
  struct archive_entry* e = nullptr;
  std::vector<uint8_t> theirs(kBlock), ours(kBlock);
  while (ok) {
    int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      ok = false;
      break;
    }
    const std::string name = archive_entry_pathname(e);
    // Refuses a member that was not asked for or that comes a second time. With both ruled out,
    // the count at the end is enough to prove that no file is missing.
    if (std::find(files.begin(), files.end(), name) == files.end() || !seen.insert(name).second) {
      ok = false;
      break;
    }
    FileHandle h = kNoFile;
    if (!FileOpenRead(h, name)) {
      ok = false;
      break;
    }
    const uint64_t size = FileSize(h);
    FileSeek(h, 0);
    ok = archive_entry_size(e) == static_cast<la_int64_t>(size);
    uint64_t done = 0;
    while (ok) {
      // At most theirs.size() bytes come back, and `ours` is as large, so the matching read from
      // the book always fits.
      la_ssize_t n = archive_read_data(a, theirs.data(), theirs.size());
      if (n < 0) ok = false;
      if (n <= 0) break;
      const auto count = static_cast<uint32_t>(n);
      ok = FileReadSome(h, count, ours.data()) == count && std::memcmp(theirs.data(), ours.data(), count) == 0;
      done += count;
    }
    // Catches a member whose data ends before the size in its header.
    ok = ok && done == size;
    FileClose(h);
  }
  archive_read_free(a);
  FileClose(source.handle);
  return ok && seen.size() == files.size();
}

// Removes the snapshots beyond the days and months kept.
void Prune() {
  std::vector<std::string> names;
  if (DIR* d = opendir(kBackupDir)) {
    while (dirent* e = readdir(d))
      if (!DateOfName(e->d_name).empty()) names.emplace_back(e->d_name);
    closedir(d);
  }
  // Year, month and day stand in that order with fixed widths, so sorting by text is sorting by
  // date.
  std::sort(names.rbegin(), names.rend());  // newest first
  std::set<std::string> keep, months;
  for (size_t i = 0; i < names.size(); ++i) {
    // Counts snapshots, not days of the calendar: after a long pause the 30 newest are still kept,
    // however old they are.
    if (static_cast<int>(i) < kKeepDays) keep.insert(names[i]);
    const std::string month = DateOfName(names[i]).substr(0, 7);
    // The insert succeeds for the first name met of a month, which is its newest. With a snapshot
    // every day up to 2026-12-30, the first rule keeps 12-30 back to 12-01; December then counts
    // as one of the 12 months, and 11-30, 10-31 and so on to 01-31 are added, 41 files in all.
    if (static_cast<int>(months.size()) < kKeepMonths && months.insert(month).second) keep.insert(names[i]);
  }
  bool removed = false;
  for (const std::string& n : names)
    if (!keep.count(n)) removed |= FileDeletePath(std::string(kBackupDir) + "/" + n);
  if (removed) FileSyncDirectoryAt(kBackupDir);
}

// Ignores case, so RestoreSnapshot also notices a book whose name is written in other letters.
bool IsBookName(const std::string& name) {
  for (const std::string& f : SnapshotFiles())
    if (NamesEqualIgnoringCase(f, name)) return true;
  return false;
}

}  // namespace

std::string LocalDate() {
  // tm_year counts from 1900 and tm_mon from 0: 126 and 11 give 2026-12.
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char d[48];
  std::snprintf(d, sizeof d, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return d;
}

// Looks at the name and the file type without opening the archive; the contents were compared
// before the file got this name.
bool HasSnapshot(const std::string& date) {
  struct stat st;
  return ::stat((std::string(kBackupDir) + "/" + SnapshotName(date)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

SnapshotResult MakeSnapshot(const std::string& date) {
  // The list is taken once and serves both the writing and the reading back. A book not made yet
  // is left out and is no failure.
  std::vector<std::string> files;
  for (const std::string& f : SnapshotFiles())
    if (FileExists(f)) files.push_back(f);
  // A snapshot cut off before is no snapshot: its piece goes.
  if (!FileDelete(kBackupTemp)) return SnapshotResult::Failed;
  Sink sink;
  if (!FileCreateNew(sink.handle, kBackupTemp)) return SnapshotResult::Failed;
  struct archive* a = archive_write_new();
  // One byte as the last block's size keeps libarchive from padding the compressed output to a
  // full block.
  bool ok = archive_write_add_filter_zstd(a) == ARCHIVE_OK && archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
            archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK &&
            archive_write_open(a, &sink, nullptr, &WriteToSink, nullptr) == ARCHIVE_OK;
  // After the first failure `ok` keeps the remaining files from being opened.
  for (const std::string& f : files) ok = ok && AddFile(a, f);
  // The close comes first in the condition so that it runs after a failure too. It pushes out what
  // libarchive still holds, so sink.failed is final only after it.
  ok = archive_write_close(a) == ARCHIVE_OK && ok && !sink.failed;
  archive_write_free(a);
  // The data must be on disk before the rename, or a power cut could leave the final name on an
  // incomplete file.
  ok = ok && FileSync(sink.handle);
  FileClose(sink.handle);
  ok = ok && ReadBackMatches(files);
  if (ok) {
    // Into backup/ under its name: whole and checked, or not there at all;
    // the name made durable before the snapshot is answered made (and
    // before an older one is pruned).
    const std::string target = std::string(kBackupDir) + "/" + SnapshotName(date);
    // The rename changes the directory it leaves and the one it enters, hence two syncs after it.
    // The sync before it makes a newly created backup/ itself durable.
    ok = FileMakeDirectory(kBackupDir) && FileSyncDirectory() && FileRenamePath(kBackupTemp, target) &&
         FileSyncDirectoryAt(kBackupDir) && FileSyncDirectory();
  }
  if (!ok) {
    FileDelete(kBackupTemp);
    return SnapshotResult::Failed;
  }
  // Reached only with the new snapshot in place, so a failed run removes no older one.
  Prune();
  return SnapshotResult::Made;
}

bool ListSnapshots(std::vector<SnapshotInfo>& into) {
  into.clear();
  std::vector<std::string> names;
  // Without a backup/ the list stays empty and the answer is true.
  if (DIR* d = opendir(kBackupDir)) {
    while (dirent* e = readdir(d))
      if (!DateOfName(e->d_name).empty()) names.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(names.rbegin(), names.rend());
  bool all = true;
  for (const std::string& n : names) {
    SnapshotInfo info;
    info.Name = n;
    info.Date = DateOfName(n);
    const std::string path = std::string(kBackupDir) + "/" + n;
    struct stat st;
    // Size stays 0 when the file cannot be examined.
    if (::stat(path.c_str(), &st) == 0) info.Size = static_cast<uint64_t>(st.st_size);
    struct archive* a = NewSnapshotReader();
    bool ok = archive_read_open_filename(a, path.c_str(), kBlock) == ARCHIVE_OK;
    struct archive_entry* e = nullptr;
    std::vector<char> buffer(kBlock);
    // Walks the members until the end or the first bad header. A damaged archive turns the answer
    // false but stays in the list with the counts gathered so far.
    while (ok) {
      int r = archive_read_next_header(a, &e);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK) {
        ok = false;
        break;
      }
      const std::string name = archive_entry_pathname(e);
      const uint64_t size = static_cast<uint64_t>(archive_entry_size(e));
      uint64_t count = 0;
      // Where a record size is known, the header's size is enough: 45 bytes of 15-byte records are
      // 3. Otherwise the data is read and its line ends are counted, one per entry of the log.
      const uint32_t rs = BookRecordSizeOf(name);
      if (rs > 0) {
        count = size / rs;
        archive_read_data_skip(a);
      } else {
        for (la_ssize_t got; (got = archive_read_data(a, buffer.data(), buffer.size())) > 0;)
          count += static_cast<uint64_t>(std::count(buffer.begin(), buffer.begin() + got, '\n'));
      }
      info.Counts.emplace_back(name, count);
    }
    archive_read_free(a);
    all &= ok;
    into.push_back(std::move(info));
  }
  return all;
}

bool RestoreSnapshot(const std::string& name, const std::string& to, std::string& error) {
  // The name must have the exact shape of a snapshot's, which also keeps the path built from it
  // inside backup/.
  if (DateOfName(name).empty()) {
    error = "no snapshot is named " + name;
    return false;
  }
  const std::string path = std::string(kBackupDir) + "/" + name;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    error = "no snapshot " + name + " in " + kBackupDir;
    return false;
  }
  // The books of another day are never mixed with books that are there.
  if (DIR* d = opendir(to.c_str())) {
    std::string there;
    while (dirent* e = readdir(d))
      if (IsBookName(e->d_name)) there = e->d_name;
    closedir(d);
    if (!there.empty()) {
      error = "the directory " + to + " holds books already (" + there + "); restore into another one";
      return false;
    }
  } else if (::mkdir(to.c_str(), 0755) != 0) {
    // mkdir makes a single level, so a missing parent directory ends here as well.
    error = "cannot make the directory " + to + ": " + std::strerror(errno);
    return false;
  }
  struct archive* a = NewSnapshotReader();
  bool ok = archive_read_open_filename(a, path.c_str(), kBlock) == ARCHIVE_OK;
  if (!ok) error = "cannot read " + path;
  struct archive_entry* e = nullptr;
  std::vector<char> buffer(kBlock);
  while (ok) {
    int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) break;
    // The path is asked for only after a good header. It must then be a book's plain name, so a
    // member with a directory in its path is refused before anything is created for it.
    const std::string member = r == ARCHIVE_OK ? archive_entry_pathname(e) : "";
    if (r != ARCHIVE_OK || !IsBookName(member)) {
      ok = false;
      error = "the snapshot " + name + " is damaged";
      break;
    }
    const std::string out = to + "/" + member;
    // O_EXCL makes the open fail on an existing file, so a repeated member, or a book that
    // appeared after the check above, is not overwritten.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      ok = false;
      error = "cannot write " + out + ": " + std::strerror(errno);
      break;
    }
    la_int64_t written = 0;
    for (la_ssize_t got; ok && (got = archive_read_data(a, buffer.data(), buffer.size())) != 0;) {
      if (got < 0) {
        ok = false;
        error = "the snapshot " + name + " is damaged";
        break;
      }
      // write may take fewer bytes than offered; the loop goes on from where it stopped.
      for (la_ssize_t at = 0; ok && at < got;) {
        ssize_t w = ::write(fd, buffer.data() + at, static_cast<size_t>(got - at));
        if (w <= 0) {
          ok = false;
          error = "cannot write " + out + ": " + std::strerror(errno);
        } else {
          at += w;
        }
      }
      written += got;
    }
    // Data that ends early without a read error still shows up as a difference from the size in
    // the header.
    if (ok && written != archive_entry_size(e)) {
      ok = false;
      error = "the snapshot " + name + " is damaged";
    }
    if (ok && ::fsync(fd) != 0) {
      ok = false;
      error = "cannot write " + out + ": " + std::strerror(errno);
    }
    ::close(fd);
  }
  archive_read_free(a);
  // Each file was synced on its own; this makes their names in the directory durable.
  if (ok) FileSyncDirectoryAt(to);
  return ok;
}

}  // namespace debitor
