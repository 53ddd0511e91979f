#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <cstring>

namespace debitor {

namespace {

constexpr const char* kJobTitle = "Debitor";
constexpr const char* kDocumentName = "report";

bool IsTrue(const char* value) { return value && std::strcmp(value, "true") == 0; }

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

bool CupsPrinter::FindNetworkPrinter(std::string& name) {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(timeoutMs_), nullptr);
  if (!http) return false;
  httpSetTimeout(http, timeoutMs_ / 1000.0, nullptr, nullptr);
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

bool CupsPrinter::Open(std::string_view destination) {
  if (documentOpen_) Abort();
  Disconnect();
  queue_.clear();
  jobId_ = 0;
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, static_cast<int>(timeoutMs_),
                       nullptr);
  if (!http_) return false;
  // A server that stops reading or answering fails the job after the same
  // bound instead of holding the screen.
  httpSetTimeout(http_, timeoutMs_ / 1000.0, nullptr, nullptr);

  std::string wanted(destination);
  cups_dest_t* dest = cupsGetNamedDest(http_, destination == kLocalPrinter ? nullptr : wanted.c_str(), nullptr);
  if (!dest) {
    Disconnect();
    return false;
  }
  queue_ = dest->name;
  cupsFreeDests(1, dest);

  jobId_ = cupsCreateJob(http_, queue_.c_str(), kJobTitle, 0, nullptr);
  if (jobId_ <= 0) {
    jobId_ = 0;
    Disconnect();
    return false;
  }
  if (cupsStartDocument(http_, queue_.c_str(), jobId_, kDocumentName, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http_, queue_.c_str(), jobId_, 0);
    Disconnect();
    return false;
  }
  documentOpen_ = true;
  return true;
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
