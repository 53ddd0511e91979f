// Snapshots of the books: the journals, the dictionaries and the change log
// in one compressed archive (tar with zstd, through libarchive) in backup/
// beside the books, named by its day: backup/books-2026-12-30.tar.zst.
//
// A snapshot is written under a temporary name in the data directory
// (BACKUP.TMP) through the file services, made durable, read back whole and
// compared with the books byte for byte, and only then renamed into backup/;
// so a name in backup/ is always a whole, checked snapshot, and a snapshot
// cut off anywhere leaves at most BACKUP.TMP, which the next one removes.
// A second snapshot of the same day replaces the first.  Kept: the snapshots
// of the 30 latest days, and the latest of each of the 12 latest months.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace debitor {

inline constexpr const char* kBackupDir = "backup";
inline constexpr const char* kBackupTemp = "BACKUP.TMP";

struct SnapshotInfo {
  std::string Name;   // books-2026-12-30.tar.zst
  std::string Date;   // 2026-12-30
  uint64_t Size = 0;  // bytes of the archive
  // The files in it with their record counts (the log: its entries).
  std::vector<std::pair<std::string, uint64_t>> Counts;
};

enum class SnapshotResult : uint8_t { Made, Failed };

// Makes the snapshot of the books in the current directory for the day
// `date` (YYYY-MM-DD); then the old ones beyond those kept are removed.
SnapshotResult MakeSnapshot(const std::string& date);

// Whether backup/ holds a snapshot of that day.
bool HasSnapshot(const std::string& date);

// Every snapshot of backup/, newest first.  False when one cannot be read
// (it is listed with what could be read).
bool ListSnapshots(std::vector<SnapshotInfo>& into);

// Puts the books of the snapshot NAME (of backup/ in the current directory)
// into the directory `to` (made when missing), byte for byte.  Refused, with
// nothing written, when `to` holds a book already.  error: one line.
bool RestoreSnapshot(const std::string& name, const std::string& to, std::string& error);

// Today's local date as YYYY-MM-DD.
std::string LocalDate();

}  // namespace debitor
