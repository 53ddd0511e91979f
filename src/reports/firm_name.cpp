/*
 * Keeps the firm's name in a one-line file; reading and writing both pass it through
 * CleanFirmName, so the stored and the returned name obey the same cut. A write fills a side file
 * and takes the real name only by a rename.
 */
#include "reports/firm_name.h"

#include "files/file_services.h"

namespace debitor {

namespace {

constexpr const char* kFirmAside = "FIRM.NEW";

}  // namespace

std::string CleanFirmName(std::string_view text) {
  size_t end = text.find_first_of("\r\n");
  if (end != std::string_view::npos) text = text.substr(0, end);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Cut to the width before the trailing blanks go, so that a blank the cut leaves at the end is
  // removed too.
  if (text.size() > kFirmNameWidth) text = text.substr(0, kFirmNameWidth);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == 0)) text.remove_suffix(1);
  return std::string(text);
}

std::optional<std::string> ReadFirmName() {
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, kFirmFile)) return std::nullopt;
  char buffer[256];
  // One read of at most 256 bytes; whatever follows in a longer file is ignored.
  uint32_t got = FileReadSome(h, sizeof buffer, buffer);
  FileClose(h);
  std::string name = CleanFirmName(std::string_view(buffer, got));
  if (name.empty()) return std::nullopt;
  return name;
}

bool WriteFirmName(std::string_view cp866) {
  std::string name = CleanFirmName(cp866);
  if (name.empty()) return false;
  std::string line = name + "\r\n";
  FileHandle h = kNoFile;
  if (!FileCreate(h, kFirmAside)) return false;
  // Synced before the rename, so that the real name is not given to unsaved data.
  bool ok = FileWrite(h, static_cast<uint16_t>(line.size()), line.data()) && FileSync(h);
  FileClose(h);
  if (ok) ok = FileRename(kFirmAside, kFirmFile);
  if (!ok) {
    FileDelete(kFirmAside);
    return false;
  }
  // Kept only once the new name is durable: a power cut after the answer
  // must not bring the old name back.
  return FileSyncDirectory();
}

void RemoveFirmNameLeftover() { FileDelete(kFirmAside); }

}  // namespace debitor
