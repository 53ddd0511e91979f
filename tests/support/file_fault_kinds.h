// The faults the failure-and-crash sweep and the fuzz targets plant in the
// file services (files/file_services.h), and the count of open descriptors
// they compare before and after an operation.  Free of any test framework,
// so that the fuzz targets use it too.
//
// The power-loss kinds crash at the N-th write as Crash does, and then cut
// the power: what only the page cache held is lost.  From the moment the
// fault is planted the model follows every change the file services make:
// for each file the bytes it last made durable (FileSync, FileSyncPath; at
// the start, the bytes it has) and the writes and cuts made since, in order;
// for each directory the names (and the files they name) it last made
// durable (FileSyncDirectory, FileSyncDirectoryAt; at the start, the names
// it has; for a directory other than the current one, the names it has when
// the file services first change a name in it).
// At the cut every name made or removed since the last directory sync is
// undone, and each file named keeps its durable bytes and of its later
// writes and cuts
//   PowerLoss       none,
//   PowerLossHalf   the first half (rounded up), each file on its own (so
//                   one file may keep a write that came after one that
//                   another file loses, as a disk reorders them),
//   PowerLossKept   all.
// Symbolic links and directories are left as they are.
#pragma once

namespace debitor::test {

enum class SweepFault { FailRead, FailWrite, TornWrite, FullDisk, Crash, TornCrash, PowerLoss, PowerLossHalf, PowerLossKept };

// Whether the fault stops the process at its point (a crash or a power loss).
bool StopsTheProcess(SweepFault fault);
bool IsPowerLoss(SweepFault fault);

// Plans the fault at the n-th read or write; syncs are counted but do not
// wait for the disk.  A power-loss kind starts its model here.
void PlantFault(SweepFault fault, long n);

// After the operation of a run whose fault was a power loss that happened:
// puts the current directory back to what survives the cut (above).  Ends
// the model in any case.  Call before the fresh start (ResetFileFaults).
void CutPowerIfPlanned();

// The number of descriptors this process holds open.
int OpenDescriptorCount();

}  // namespace debitor::test
