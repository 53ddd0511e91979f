// The lock that stands for a data directory: who holds it as the system's
// lock table tells, a second taker refused with the holder's process id, a
// holder killed leaving nothing locked, and no file left in the directory.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/directory_lock.h"

namespace debitor {
namespace {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/debitor-lock-XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const char* c_str() const { return path_.c_str(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(FindFlockHolder, ReadsTheHolderOfTheFileFromTheLockTable) {
  const dev_t dev = makedev(0xfe, 0x01);
  const ino_t ino = 10953690;
  struct Case {
    const char* what;
    const char* table;
    pid_t holder;
  } cases[] = {
      {"the one line", "1: FLOCK  ADVISORY  WRITE 12108 fe:01:10953690 0 EOF\n", 12108},
      {"among others, no final newline",
       "1: POSIX  ADVISORY  WRITE 77 fe:01:10953690 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 500 fe:01:10953691 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 501 fe:02:10953690 0 EOF\n"
       "4: FLOCK  ADVISORY  WRITE 502 0fe:001:10953690 0 EOF",
       502},
      {"a waiter is not the holder",
       "5: FLOCK  ADVISORY  WRITE 900 fe:01:10953690 0 EOF\n"
       "5: -> FLOCK  ADVISORY  WRITE 901 fe:01:10953690 0 EOF\n",
       900},
      {"only a waiter listed", "5: -> FLOCK  ADVISORY  WRITE 901 fe:01:10953690 0 EOF\n", 0},
      {"a byte-range lock of the same file", "1: POSIX  ADVISORY  WRITE 77 fe:01:10953690 0 EOF\n", 0},
      {"an open-file-description lock", "1: OFDLCK ADVISORY  WRITE -1 fe:01:10953690 0 EOF\n", 0},
      {"holder not visible from here", "1: FLOCK  ADVISORY  WRITE 0 fe:01:10953690 0 EOF\n", 0},
      {"holder given as -1", "1: FLOCK  ADVISORY  WRITE -1 fe:01:10953690 0 EOF\n", 0},
      {"device numbers are hexadecimal", "1: FLOCK  ADVISORY  WRITE 12 254:1:10953690 0 EOF\n", 0},
      {"inode of another file with the same prefix", "1: FLOCK  ADVISORY  WRITE 12 fe:01:109536901 0 EOF\n", 0},
      {"damaged lines", "garbage\n: FLOCK\n1: FLOCK ADVISORY\n1: FLOCK ADVISORY WRITE 12 fe:01\n\n", 0},
      {"empty table", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFlockHolder(c.table, dev, ino), c.holder) << c.what;
  // A large inode and a large minor number.
  EXPECT_EQ(FindFlockHolder("9: FLOCK  ADVISORY  WRITE 4242 00:3a1:18446744073709551 0 EOF\n", makedev(0, 0x3a1),
                            static_cast<ino_t>(18446744073709551ULL)),
            4242);
}

TEST(DirectoryLock, ASecondTakerIsRefusedWithTheHoldersProcessId) {
  TempDir dir;
  DirectoryLock first;
  ASSERT_EQ(first.Take(dir.c_str()), DirectoryLock::Outcome::kHeld);
  // flock locks belong to the open descriptor, so a second one in this very
  // process is refused just as another process would be.
  DirectoryLock second;
  EXPECT_EQ(second.Take(dir.c_str()), DirectoryLock::Outcome::kInUse);
  EXPECT_EQ(second.Holder(), getpid());
  // The same directory reached by another name is the same lock.
  std::string other = dir.path() + "/../" + std::filesystem::path(dir.path()).filename().string();
  EXPECT_EQ(second.Take(other.c_str()), DirectoryLock::Outcome::kInUse);

  // Another directory is another lock.
  TempDir elsewhere;
  DirectoryLock third;
  EXPECT_EQ(third.Take(elsewhere.c_str()), DirectoryLock::Outcome::kHeld);

  // Released, it can be taken again; nothing was created in the directory.
  first.Release();
  EXPECT_EQ(second.Take(dir.c_str()), DirectoryLock::Outcome::kHeld);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(DirectoryLock, AHolderKilledLeavesNothingLocked) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    DirectoryLock lock;
    char outcome = lock.Take(dir.c_str()) == DirectoryLock::Outcome::kHeld ? 'y' : 'n';
    if (write(ready[1], &outcome, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char outcome = 0;
  ASSERT_EQ(read(ready[0], &outcome, 1), 1);
  close(ready[0]);
  ASSERT_EQ(outcome, 'y');

  DirectoryLock lock;
  EXPECT_EQ(lock.Take(dir.c_str()), DirectoryLock::Outcome::kInUse);
  EXPECT_EQ(lock.Holder(), child);

  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(lock.Take(dir.c_str()), DirectoryLock::Outcome::kHeld);
}

TEST(DirectoryLock, WhatCannotBeOpenedAsADirectoryIsUnavailable) {
  TempDir dir;
  std::string file = dir.path() + "/SELL1.BAS";
  int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    std::string path;
    int error;
  } cases[] = {{file, ENOTDIR}, {dir.path() + "/missing", ENOENT}};
  for (const Case& c : cases) {
    DirectoryLock lock;
    EXPECT_EQ(lock.Take(c.path.c_str()), DirectoryLock::Outcome::kUnavailable) << c.path;
    EXPECT_EQ(lock.Error(), c.error) << c.path;
  }
}

}  // namespace
}  // namespace debitor
