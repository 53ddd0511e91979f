// The printer behind a narrow interface: a job is opened on a destination,
// written as a stream of raw bytes and closed.  The program prints through
// the print system (cups_printer.h), which the program installs in the
// platform; tests install a recording printer instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace debitor {

// The destination name that stands for the local printer: the user's default.
constexpr std::string_view kLocalPrinter = "PRN";

class Printer {
 public:
  virtual ~Printer() = default;
  // The first network printer that accepts jobs, in the order the print
  // system lists its destinations.  False when there is none (or no print
  // system to ask).
  virtual bool FindNetworkPrinter(std::string& name) = 0;
  // Starts a raw job on the destination (kLocalPrinter: the default one).
  // False when the printer cannot be reached or refuses the job.
  virtual bool Open(std::string_view destination) = 0;
  // Appends bytes to the open job; false when they could not be sent.
  virtual bool Write(const void* data, size_t count) = 0;
  // Ends the job and waits, for a bounded time, until it is printed.  True
  // only when the job completed.
  virtual bool Close() = 0;
  // Abandons the open job (after a failed write or read); nothing is printed.
  virtual void Abort() = 0;
};

}  // namespace debitor
