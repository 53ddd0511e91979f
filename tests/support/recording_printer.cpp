/*
 * Stands in for a print system by keeping jobs in memory and answering from public fields that a
 * test sets. Open appends a job, Write adds bytes to that last job, and Close or Abort ends it;
 * outside an open job these three do nothing and the first two return false. A refused Open
 * records no job.
 */
#include "support/recording_printer.h"

#include <algorithm>

namespace debitor {

namespace {

bool Holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool RecordingPrinter::FindNetworkPrinter(std::string& name) {
  if (unreachable || networkPrinters.empty()) return false;
  name = networkPrinters.front();
  return true;
}

PrintStatus RecordingPrinter::ListDestinations(std::vector<PrinterDestination>& list) {
  // Cleared first, so an unreachable server leaves no stale entries.
  list.clear();
  if (unreachable) return PrintStatus::Unreachable;
  list = destinations;
  return PrintStatus::Ok;
}

PrintStatus RecordingPrinter::Describe(std::string_view destination, DestinationInfo& info) {
  info = DestinationInfo{};
  if (unreachable) return PrintStatus::Unreachable;
  if (destination == kLocalPrinter && noPrinter) return PrintStatus::NoPrinter;
  info.name = std::string(destination);
  // A stopped destination is still described with Ok and shows only here, whereas Open refuses it.
  info.accepting = !Holds(stoppedDestinations, destination);
  info.takesPdf = Holds(pdfDestinations, destination);
  return PrintStatus::Ok;
}

PrintStatus RecordingPrinter::Open(const PrintJob& job) {
  if (unreachable) return PrintStatus::Unreachable;
  if (failOpen) return PrintStatus::Failed;
  if (Holds(stoppedDestinations, job.destination)) return PrintStatus::NotAccepting;
  Job recorded;
  recorded.destination = job.destination;
  recorded.format = job.format;
  recorded.copies = job.copies;
  recorded.title = job.title;
  jobs_.push_back(recorded);
  open_ = true;
  writes_ = 0;
  return PrintStatus::Ok;
}

bool RecordingPrinter::Write(const void* data, size_t count) {
  if (!open_) return false;
  // With failWriteAt 2, the first write is kept and the second fails with its bytes dropped. The
  // job stays open, so the caller still has to end it.
  if (failWriteAt > 0 && ++writes_ == failWriteAt) return false;
  jobs_.back().bytes.append(static_cast<const char*>(data), count);
  return true;
}

bool RecordingPrinter::Close() {
  if (!open_) return false;
  open_ = false;
  // The job is already closed here, so it stays neither completed nor aborted, and a later Abort
  // does not mark it.
  if (failClose) return false;
  jobs_.back().completed = true;
  return true;
}

void RecordingPrinter::Abort() {
  if (!open_) return;
  open_ = false;
  jobs_.back().aborted = true;
}

}  // namespace debitor
