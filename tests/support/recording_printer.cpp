#include "support/recording_printer.h"

namespace debitor {

bool RecordingPrinter::FindNetworkPrinter(std::string& name) {
  if (networkPrinters.empty()) return false;
  name = networkPrinters.front();
  return true;
}

bool RecordingPrinter::Open(std::string_view destination) {
  if (failOpen) return false;
  jobs_.push_back(Job{std::string(destination), {}, false, false});
  open_ = true;
  writes_ = 0;
  return true;
}

bool RecordingPrinter::Write(const void* data, size_t count) {
  if (!open_) return false;
  if (failWriteAt > 0 && ++writes_ == failWriteAt) return false;
  jobs_.back().bytes.append(static_cast<const char*>(data), count);
  return true;
}

bool RecordingPrinter::Close() {
  if (!open_) return false;
  open_ = false;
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
