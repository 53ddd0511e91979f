// The faults the failure-and-crash sweep and the fuzz targets plant in the
// file services (files/file_services.h), and the count of open descriptors
// they compare before and after an operation.  Free of any test framework,
// so that the fuzz targets use it too.
#pragma once

namespace debitor::test {

enum class SweepFault { FailRead, FailWrite, TornWrite, FullDisk, Crash, TornCrash };

// Plans the fault at the n-th read or write; syncs are counted but do not
// wait for the disk.
void PlantFault(SweepFault fault, long n);

// The number of descriptors this process holds open.
int OpenDescriptorCount();

}  // namespace debitor::test
