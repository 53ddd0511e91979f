/*
 * Keeps the handles in a fixed array of lock-free atomics, so a signal handler can walk it without
 * locking.
 */
#include "files/exit_cleanup.h"

#include <unistd.h>


#include <atomic>

#include "common/retry.h"

namespace debitor {
namespace {

constexpr int kSlots = 4;
std::atomic<int> g_files[kSlots] = {kNoFile, kNoFile, kNoFile, kNoFile};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

}  // namespace

void EmptyAtExit(FileHandle handle) {
  if (handle == kNoFile) return;
  for (auto& slot : g_files) {
    // A failed exchange overwrites the expected value, so each slot needs it fresh.
    int none = kNoFile;
    if (slot.compare_exchange_strong(none, handle)) return;
  }
}

// Must come before the close: a reused descriptor number would get another file emptied.
void ForgetAtExit(FileHandle handle) {
  if (handle == kNoFile) return;
  for (auto& slot : g_files) {
    int same = handle;
    slot.compare_exchange_strong(same, kNoFile);
  }
}

void EmptyWorkFilesAtExit() {
  for (auto& slot : g_files) {
    const int fd = slot.load();
    if (fd != kNoFile) RetryInterrupted([&] { return ::ftruncate(fd, 0); });
  }
}

}  // namespace debitor
