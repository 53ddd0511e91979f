// The failure-and-crash sweep: runs one operation again and again, each time
// with one fault planted in the file services (files/file_services.h), for
// every N until the operation completes without reaching its N-th read or
// write; after each run it makes a fresh start (the faults cleared, as after
// a restart of the program) and lets the caller check that the data is whole.
//
//   fail read N     the N-th read fails (nothing read)
//   fail write N    the N-th write fails (nothing written), later ones work
//   torn write N    the N-th write puts half its bytes and fails
//   full disk N     every write from the N-th on fails
//   crash N         the N-th write is done, then all I/O stops as at a crash
//   torn crash N    the N-th write puts half its bytes, then the crash
//   power loss N    the crash at the N-th write, then the power cut: every
//                   file back to the bytes it last made durable, every name
//                   made or removed since the last directory sync undone
//   power loss keeping half N, power loss keeping all N
//                   the same, each file keeping the first half (rounded up)
//                   or all of its writes since it was last made durable
//                   (see support/file_fault_kinds.h)
//
// A write is every call that changes the disk (see FileFaultPlan).  The run
// whose operation did not reach N is the clean run that ends each kind.
//
// Use:
//   SweepCounts c = Sweep(
//       [&] { /* write the starting files */ },
//       [&] { /* the operation: open, change, close; */ return succeeded; },
//       [&](const SweepRun& run) { /* reopen as at a start; EXPECT the invariant */ });
// The operation must close every file it opened before it returns (after a
// crash its closes still work); the sweep checks that no descriptor is left.
// Each run starts with no change log CHANGES.LOG (prepare may write one);
// after the caller's check, when there is a log, the sweep recovers the books
// and settles the log as the program's start does, and checks that the log
// holds and agrees with the books (changelog/log_verify.h).
#pragma once

#include <functional>
#include <string>

#include "support/file_fault_kinds.h"

namespace debitor::test {

const char* SweepFaultName(SweepFault fault);

struct SweepRun {
  SweepFault fault = SweepFault::FailRead;
  long n = 0;              // the read or write at which the fault was planted
  bool reached = false;    // the operation got that far: the fault happened
  bool succeeded = false;  // what the operation answered
  // The process stopped at the fault (a crash or a power loss).
  bool crashed() const { return reached && StopsTheProcess(fault); }
  std::string Name() const;  // "crash 12" and the like, for messages
};

struct SweepOptions {
  // The kinds of fault swept (all by default).
  bool failReads = true;
  bool failWrites = true;
  bool tornWrites = true;
  bool fullDisk = true;
  bool crashes = true;
  bool tornCrashes = true;
  bool powerLoss = true;  // the three power-loss kinds
  // Fails the test when an operation still reaches N at this point.
  long limit = 20000;
  // Checks after every run that the operation left no descriptor open.
  bool checkDescriptors = true;
};

// Each kind's runs go from N = 1 to the clean run; the sweep fails the test
// when a kind's faulted runs are not exactly the reads (for failed reads) or
// the writes (for the others) of its clean run, or when two kinds' clean runs
// differ.  So for every sweep:
//   faulted == reads + (kinds - 1) * writes (with failed reads swept),
//   runs == faulted + kinds.
struct SweepCounts {
  long runs = 0;     // every run, the clean ones included
  long faulted = 0;  // runs in which the fault happened
  long reads = 0;    // reads and writes of the clean run
  long writes = 0;
  long kinds = 0;    // the kinds of fault swept
};

SweepCounts Sweep(const std::function<void()>& prepare, const std::function<bool()>& operation,
                  const std::function<void(const SweepRun&)>& check, const SweepOptions& options = {});

}  // namespace debitor::test
