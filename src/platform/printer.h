// The printer behind a narrow interface: the print system's destinations and
// what each takes, and a job opened on one, written as a stream of bytes
// (raw bytes or a PDF) and closed.  The program prints through the print
// system (cups_printer.h), which the program installs in the platform; tests
// install a recording printer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace debitor {

// The destination name that stands for the local printer: the user's default.
constexpr std::string_view kLocalPrinter = "PRN";

// Why printing could not be done, as far as the print system tells.
enum class PrintStatus : uint8_t {
  Ok,
  NoPrinter,     // the print system has no destination (or none is the default)
  Unreachable,   // the print server does not answer
  NotAccepting,  // the destination's queue is stopped: it takes no jobs
  NoSuchPrinter, // no destination of that name
  Failed,        // the job was refused or could not be sent
};

struct PrinterDestination {
  std::string name;
  bool isDefault = false;
};

// What a destination is, once asked.
struct DestinationInfo {
  std::string name;       // the queue (the default's own name for kLocalPrinter)
  bool accepting = true;  // its queue takes jobs
  // It has a driver and takes PDF (document-format-supported holds
  // application/pdf); false for a raw queue, which passes the bytes to the
  // printer as they are.
  bool takesPdf = false;
};

enum class JobFormat : uint8_t { Raw, Pdf };

struct PrintJob {
  std::string destination;  // a queue's name
  JobFormat format = JobFormat::Raw;
  int copies = 1;           // asked of the print system for a PDF job
  std::string title;        // the job's name in the queue (UTF-8)
};

class Printer {
 public:
  virtual ~Printer() = default;
  // The first network printer that accepts jobs, in the order the print
  // system lists its destinations.  False when there is none (or no print
  // system to ask).
  virtual bool FindNetworkPrinter(std::string& name) = 0;
  // Every destination, the default first, the others in the print system's
  // order.  Ok with an empty list when there is none.
  virtual PrintStatus ListDestinations(std::vector<PrinterDestination>& destinations) = 0;
  // What the destination (kLocalPrinter: the default one) is.
  virtual PrintStatus Describe(std::string_view destination, DestinationInfo& info) = 0;
  // Starts a job on a queue named by Describe.
  virtual PrintStatus Open(const PrintJob& job) = 0;
  // Appends bytes to the open job; false when they could not be sent.
  virtual bool Write(const void* data, size_t count) = 0;
  // Ends the job: true when the print system has taken it whole.
  virtual bool Close() = 0;
  // Abandons the open job (after a failed write or read); nothing is printed.
  virtual void Abort() = 0;
};

}  // namespace debitor
