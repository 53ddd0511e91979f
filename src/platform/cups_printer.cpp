#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

namespace debitor {

namespace {

constexpr const char* kJobTitle = "Debitor";
constexpr const char* kDocumentName = "report";
// What CUPS calls a queue set up without a driver: it passes any document
// to the printer as it is, so it lists every format as supported.
constexpr const char* kRawQueueModel = "Local Raw Printer";

bool IsTrue(const char* value) { return value && std::strcmp(value, "true") == 0; }

// Why a request on a queue failed, from the server's answer.
PrintStatus StatusOfLastError() {
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return PrintStatus::NotAccepting;
    case IPP_STATUS_ERROR_NOT_FOUND:
      return PrintStatus::NoSuchPrinter;
    default:
      return PrintStatus::Failed;
  }
}

// Whether the destination's driver takes PDF.
bool TakesPdf(http_t* http, cups_dest_t* dest) {
  const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  if (model && std::strcmp(model, kRawQueueModel) == 0) return false;
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (!info) return false;
  bool pdf = false;
  ipp_attribute_t* formats = cupsFindDestSupported(http, dest, info, "document-format");
  for (int i = 0; formats && i < ippGetCount(formats) && !pdf; ++i) {
    const char* f = ippGetString(formats, i, nullptr);
    pdf = f && std::strcmp(f, CUPS_FORMAT_PDF) == 0;
  }
  cupsFreeDestInfo(info);
  return pdf;
}

}  // namespace

bool CupsPrinter::IsNetworkUri(std::string_view deviceUri) {
  size_t colon = deviceUri.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(deviceUri.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static constexpr const char* kNetworkSchemes[] = {"ipp", "ipps", "http", "https", "socket", "lpd", "smb", "dnssd"};
  for (const char* s : kNetworkSchemes)
    if (scheme == s) return true;
  return false;
}

CupsPrinter::~CupsPrinter() {
  if (documentOpen_) Abort();
  Disconnect();
}

void CupsPrinter::Disconnect() {
  if (http_) httpClose(http_);
  http_ = nullptr;
  documentOpen_ = false;
}

http_t* CupsPrinter::Connect() const {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(timeoutMs_), nullptr);
  // A server that stops reading or answering fails the request after the
  // same bound instead of holding the screen.
  if (http) httpSetTimeout(http, timeoutMs_ / 1000.0, nullptr, nullptr);
  return http;
}

bool CupsPrinter::FindNetworkPrinter(std::string& name) {
  http_t* http = Connect();
  if (!http) return false;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(http, &dests);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance) continue;  // an instance is the same queue again
    const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
    if (uri && IsNetworkUri(uri) && IsTrue(accepting)) {
      name = d.name;
      found = true;
    }
  }
  cupsFreeDests(count, dests);
  httpClose(http);
  return found;
}

PrintStatus CupsPrinter::ListDestinations(std::vector<PrinterDestination>& destinations) {
  destinations.clear();
  http_t* http = Connect();
  if (!http) return PrintStatus::Unreachable;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(http, &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance) continue;  // an instance is the same queue again
    PrinterDestination entry{d.name, d.is_default != 0};
    if (entry.isDefault)
      destinations.insert(destinations.begin(), entry);
    else
      destinations.push_back(entry);
  }
  cupsFreeDests(count, dests);
  httpClose(http);
  return PrintStatus::Ok;
}

PrintStatus CupsPrinter::Describe(std::string_view destination, DestinationInfo& info) {
  info = DestinationInfo{};
  http_t* http = Connect();
  if (!http) return PrintStatus::Unreachable;
  const bool local = destination == kLocalPrinter;
  std::string wanted(destination);
  cups_dest_t* dest = cupsGetNamedDest(http, local ? nullptr : wanted.c_str(), nullptr);
  if (!dest && local) {
    // No default: the only destination is the one meant; with none, or with
    // several and none chosen, there is no printer to print on.
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(http, &dests);
    if (count == 1) dest = cupsGetNamedDest(http, dests[0].name, nullptr);
    cupsFreeDests(count, dests);
    if (!dest) {
      httpClose(http);
      return PrintStatus::NoPrinter;
    }
  }
  if (!dest) {
    httpClose(http);
    return PrintStatus::NoSuchPrinter;
  }
  info.name = dest->name;
  info.accepting = IsTrue(cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options));
  info.takesPdf = TakesPdf(http, dest);
  cupsFreeDests(1, dest);
  httpClose(http);
  return PrintStatus::Ok;
}

PrintStatus CupsPrinter::Open(const PrintJob& job) {
  if (documentOpen_) Abort();
  Disconnect();
  queue_.clear();
  jobId_ = 0;
  http_ = Connect();
  if (!http_) return PrintStatus::Unreachable;
  queue_ = job.destination;
  cups_option_t* options = nullptr;
  int optionCount = 0;
  if (job.format == JobFormat::Pdf && job.copies > 1)
    optionCount = cupsAddOption("copies", std::to_string(job.copies).c_str(), optionCount, &options);
  jobId_ = cupsCreateJob(http_, queue_.c_str(), job.title.empty() ? kJobTitle : job.title.c_str(), optionCount,
                         options);
  cupsFreeOptions(optionCount, options);
  if (jobId_ <= 0) {
    PrintStatus why = StatusOfLastError();
    jobId_ = 0;
    Disconnect();
    return why;
  }
  const char* format = job.format == JobFormat::Pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
  if (cupsStartDocument(http_, queue_.c_str(), jobId_, kDocumentName, format, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http_, queue_.c_str(), jobId_, 0);
    Disconnect();
    return PrintStatus::Failed;
  }
  documentOpen_ = true;
  return PrintStatus::Ok;
}

bool CupsPrinter::Write(const void* data, size_t count) {
  if (!documentOpen_) return false;
  if (count == 0) return true;
  return cupsWriteRequestData(http_, static_cast<const char*>(data), count) == HTTP_STATUS_CONTINUE;
}

bool CupsPrinter::Close() {
  if (!documentOpen_) return false;
  documentOpen_ = false;
  // The last request answered with success means the server holds the whole
  // document: the job is the server's now and prints when its printer is
  // free, behind other jobs or once a stopped printer is started again.
  // Nothing is waited for, and such a job is never cancelled.
  bool accepted = cupsFinishDocument(http_, queue_.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!accepted) cupsCancelJob2(http_, queue_.c_str(), jobId_, 0);
  Disconnect();
  return accepted;
}

void CupsPrinter::Abort() {
  if (!http_) return;
  if (documentOpen_) {
    documentOpen_ = false;
    // Ending the document lets the connection take the cancel request.
    cupsFinishDocument(http_, queue_.c_str());
  }
  if (jobId_ > 0) cupsCancelJob2(http_, queue_.c_str(), jobId_, 0);
  Disconnect();
}

}  // namespace debitor
