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
  };

  bool FindNetworkPrinter(std::string& name) override;
  bool Open(std::string_view destination) override;
  bool Write(const void* data, size_t count) override;
  bool Close() override;
  void Abort() override;

  // The network printers the print system would offer, in its order.
  std::vector<std::string> networkPrinters;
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
