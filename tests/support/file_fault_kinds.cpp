#include "support/file_fault_kinds.h"

#include <filesystem>

#include "files/file_services.h"

namespace debitor::test {

void PlantFault(SweepFault fault, long n) {
  FileFaultPlan& plan = FileFaults();
  plan.syncsFree = true;
  switch (fault) {
    case SweepFault::FailRead: plan.failReadAt = n; break;
    case SweepFault::FailWrite: plan.failWriteAt = n; break;
    case SweepFault::TornWrite:
      plan.failWriteAt = n;
      plan.shortTransfer = true;
      break;
    case SweepFault::FullDisk:
      plan.failWriteAt = n;
      plan.sticky = true;
      break;
    case SweepFault::Crash: plan.crashAfterWrite = n; break;
    case SweepFault::TornCrash:
      plan.crashAfterWrite = n;
      plan.shortTransfer = true;
      break;
  }
}

int OpenDescriptorCount() {
  int count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    ++count;
  return count;
}

}  // namespace debitor::test
