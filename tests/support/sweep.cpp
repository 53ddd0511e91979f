/*
 * Repeats one operation with a single fault planted at point 1, 2, 3 and so on, for each wanted
 * kind, until a run ends without meeting its fault. Both the planted fault and the counts of reads
 * and writes live in one shared plan, so a run has a fixed order: prepare, reset, plant, operate,
 * read the counts, cut the power, reset, check. Problems are reported as test failures, and the
 * totals are returned for the caller to compare.
 */
#include "support/sweep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "changelog/change_log.h"
#include "changelog/log_verify.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"

namespace debitor::test {

const char* SweepFaultName(SweepFault fault) {
  switch (fault) {
    case SweepFault::FailRead: return "fail read";
    case SweepFault::FailWrite: return "fail write";
    case SweepFault::TornWrite: return "torn write";
    case SweepFault::FullDisk: return "full disk";
    case SweepFault::Crash: return "crash";
    case SweepFault::TornCrash: return "torn crash";
    case SweepFault::PowerLoss: return "power loss";
    case SweepFault::PowerLossHalf: return "power loss keeping half";
    case SweepFault::PowerLossKept: return "power loss keeping all";
  }
  return "?";
}

std::string SweepRun::Name() const { return std::string(SweepFaultName(fault)) + " " + std::to_string(n); }

namespace {

// Reads the shared plan, so it must be asked before the plan is reset. With three writes made, a
// failed write planted at 3 was reached (3 >= 3) and one planted at 4 was not, which makes that
// run the clean one.
bool Reached(SweepFault fault, long n) {
  const FileFaultPlan& plan = FileFaults();
  if (fault == SweepFault::FailRead) return plan.reads >= n;
  if (StopsTheProcess(fault)) return plan.crashed;
  return plan.writes >= n;
}

// After the fresh start: the books recovered and the change log settled as
// the program does at start-up, the log must agree with the books.
void CheckLogAgreesWithBooks() {
  if (!std::filesystem::exists(std::string(kChangeLogName))) return;
  RecoverBooks();
  EXPECT_NE(SettleChangeLog(), SettleResult::Failed);
  LogVerdict verdict = VerifyChangeLog();
  EXPECT_FALSE(verdict.ReadFailed);
  for (const LogFinding& f : verdict.Findings) ADD_FAILURE() << "the change log and the books disagree: " << f.Text;
}

}  // namespace

SweepCounts Sweep(const std::function<void()>& prepare, const std::function<bool()>& operation,
                  const std::function<void(const SweepRun&)>& check, const SweepOptions& options) {
  SweepCounts counts;
  const std::pair<SweepFault, bool> kinds[] = {
      {SweepFault::FailRead, options.failReads},   {SweepFault::FailWrite, options.failWrites},
      {SweepFault::TornWrite, options.tornWrites}, {SweepFault::FullDisk, options.fullDisk},
      {SweepFault::Crash, options.crashes},        {SweepFault::TornCrash, options.tornCrashes},
      {SweepFault::PowerLoss, options.powerLoss},  {SweepFault::PowerLossHalf, options.powerLoss},
      {SweepFault::PowerLossKept, options.powerLoss},
  };
  for (auto [fault, wanted] : kinds) {
    if (!wanted) continue;
    long reachedRuns = 0;
    for (long n = 1;; ++n) {
      // Guards against an operation that never runs clean. Only this kind is given up, without
      // being added to counts.kinds; the next kind still runs.
      if (n > options.limit) {
        ADD_FAILURE() << SweepFaultName(fault) << ": the operation still reaches fault " << n;
        break;
      }
      SweepRun run;
      run.fault = fault;
      run.n = n;
      SCOPED_TRACE(run.Name());
      ResetFileFaults();
      // Each run starts without a change log, unless prepare writes one.
      std::filesystem::remove(std::string(kChangeLogName));
      prepare();
      // Counted after prepare, so a descriptor that prepare leaves open is not blamed on the
      // operation.
      const int descriptors = OpenDescriptorCount();
      // Drops what prepare itself read and wrote, so that n counts the operation's own calls only.
      ResetFileFaults();
      PlantFault(fault, n);
      run.succeeded = operation();
      run.reached = Reached(fault, n);
      const long reads = FileFaults().reads, writes = FileFaults().writes;
      CutPowerIfPlanned();
      ResetFileFaults();  // the fresh start
      if (options.checkDescriptors) {
        EXPECT_EQ(OpenDescriptorCount(), descriptors) << "a file was left open";
      }
      ++counts.runs;
      if (run.reached) {
        ++counts.faulted;
        ++reachedRuns;
      }
      // The caller looks first, at the files as the fault left them, before the books are
      // recovered and the log settled.
      check(run);
      CheckLogAgreesWithBooks();
      if (!run.reached) {
        // The clean run ends the kind: every point before it was reached,
        // from the first on, and each kind's clean run is the same.
        const long points = fault == SweepFault::FailRead ? reads : writes;
        // With three writes, runs 1 to 3 are faulted and run 4 is clean: 3 == 3 and 4 == 3 + 1. If
        // the clean run makes only two writes after three faulted runs, 3 == 2 fails.
        EXPECT_TRUE(reachedRuns == points && n == points + 1) << SweepFaultName(fault) << ": the faulted runs did not reach every "
                                 << (fault == SweepFault::FailRead ? "read" : "write") << " of the clean run";
        if (counts.kinds > 0) {
          EXPECT_TRUE(counts.reads == reads && counts.writes == writes)
              << SweepFaultName(fault) << ": the clean run made " << reads << " reads and " << writes
              << " writes, another kind's " << counts.reads << " and " << counts.writes;
        }
        ++counts.kinds;
        counts.reads = reads;
        counts.writes = writes;
        break;
      }
      // An ASSERT in a callback leaves only that callback, so the sweep has to stop itself here.
      if (::testing::Test::HasFatalFailure()) return counts;
    }
  }
  return counts;
}

}  // namespace debitor::test
