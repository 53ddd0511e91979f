// A printer that keeps every job it is given, for the headless machine, and
// that can be told to fail at any step.
#pragma once

#include <string>
#include <vector>

#include "platform/printer.h"

namespace debitor {

class RecordingPrinter : public Printer {
 public:
  struct Job {
    std::string destination;
    std::string bytes;
    bool completed = false;  // closed successfully
    bool aborted = false;
    JobFormat format = JobFormat::Raw;
    int copies = 1;
    std::string title;
  };

  bool FindNetworkPrinter(std::string& name) override;
  PrintStatus ListDestinations(std::vector<PrinterDestination>& list) override;
  PrintStatus Describe(std::string_view destination, DestinationInfo& info) override;
  PrintStatus Open(const PrintJob& job) override;
  bool Write(const void* data, size_t count) override;
  bool Close() override;
  void Abort() override;

  // The network printers the print system would offer, in its order.
  std::vector<std::string> networkPrinters;
  // The destinations it lists (the default first).  Any name is a
  // destination that takes raw jobs, as long as it is not told otherwise
  // below; kLocalPrinter keeps its name.
  std::vector<PrinterDestination> destinations;
  std::vector<std::string> pdfDestinations;      // these take PDF
  std::vector<std::string> stoppedDestinations;  // these take no jobs
  bool noPrinter = false;    // kLocalPrinter names no destination
  bool unreachable = false;  // the print server does not answer
  // Faults: Open refuses; the n-th Write (1-based, counted per job) fails;
  // Close reports the job as not completed.
  bool failOpen = false;
  int failWriteAt = 0;
  bool failClose = false;

  const std::vector<Job>& Jobs() const { return jobs_; }
  void Clear() { jobs_.clear(); }

 private:
  std::vector<Job> jobs_;
  bool open_ = false;
  int writes_ = 0;
};

}  // namespace debitor
