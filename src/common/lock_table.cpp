#include "common/lock_table.h"

#include "common/retry.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace debitor {
namespace {

// The next blank-separated word of `line` from `at` on; empty at the end.
std::string_view NextWord(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  return line.substr(start, at - start);
}

// Parses all of `text` as a number in `base`; false when it is not one.
bool ParseNumber(std::string_view text, int base, unsigned long long& value) {
  if (text.empty() || text.size() > 24) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  value = strtoull(copy.c_str(), &end, base);
  return errno == 0 && end == copy.c_str() + copy.size() && copy[0] != '-' && copy[0] != '+';
}

// "MAJOR:MINOR:INODE" with the device numbers in hexadecimal, as the lock
// table writes them.
bool SameFile(std::string_view word, dev_t dev, ino_t ino) {
  size_t first = word.find(':');
  size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  unsigned long long major_no, minor_no, inode;
  return ParseNumber(word.substr(0, first), 16, major_no) &&
         ParseNumber(word.substr(first + 1, second - first - 1), 16, minor_no) &&
         ParseNumber(word.substr(second + 1), 10, inode) && major_no == major(dev) && minor_no == minor(dev) &&
         inode == ino;
}

}  // namespace

pid_t FindFlockHolder(std::string_view table, dev_t dev, ino_t ino) {
  // Each line: "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END";
  // a lock waited for has "->" after the number and is not held.
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view line = table.substr(start, end - start);
    start = end + 1;
    size_t at = 0;
    std::string_view number = NextWord(line, at);
    if (number.empty() || number.back() != ':') continue;
    if (NextWord(line, at) != "FLOCK") continue;
    NextWord(line, at);  // ADVISORY or MANDATORY
    NextWord(line, at);  // READ or WRITE
    std::string_view pidWord = NextWord(line, at);
    if (!SameFile(NextWord(line, at), dev, ino)) continue;
    unsigned long long pid;
    if (ParseNumber(pidWord, 10, pid) && pid > 0 && pid <= 0x7fffffffULL) return static_cast<pid_t>(pid);
    return 0;
  }
  return 0;
}

pid_t FindFlockHolder(dev_t dev, ino_t ino) {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string table;
  char buffer[8192];
  for (;;) {
    const ssize_t n = RetryInterrupted([&] { return read(fd, buffer, sizeof buffer); });
    if (n <= 0) break;
    table.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return FindFlockHolder(table, dev, ino);
}

}  // namespace debitor
