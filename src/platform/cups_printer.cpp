#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace debitor {

namespace {

constexpr const char* kJobTitle = "Debitor";
constexpr const char* kDocumentName = "report";
constexpr int kConnectTimeoutMs = 5000;
constexpr int kPollIntervalMs = 10;

// IPP job states (RFC 8011).
constexpr int kJobCanceled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;
// Not IPP job states: the server no longer knows the job (it keeps no job
// history, so it forgets a job as soon as it has finished), or it does not
// answer at all.
constexpr int kJobForgotten = -1;
constexpr int kServerGone = -2;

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
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                              nullptr);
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

bool CupsPrinter::Open(std::string_view destination) {
  if (documentOpen_) Abort();
  Disconnect();
  queue_.clear();
  jobId_ = 0;
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
  if (!http_) return false;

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

int CupsPrinter::JobState() {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId_);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kAttributes[] = {"job-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kAttributes);
  ipp_t* response = cupsDoRequest(http_, request, "/jobs/");
  int state = 0;
  if (response) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
    ippDelete(response);
  }
  if (state == 0) {
    ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return kJobForgotten;
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL) return kServerGone;
  }
  return state;
}

bool CupsPrinter::Close() {
  if (!documentOpen_) return false;
  documentOpen_ = false;
  ipp_status_t status = cupsFinishDocument(http_, queue_.c_str());
  if (status > IPP_STATUS_OK_CONFLICTING) {
    cupsCancelJob2(http_, queue_.c_str(), jobId_, 0);
    Disconnect();
    return false;
  }
  // The job counts as printed only when the server says it completed; a
  // printer that does not answer leaves it pending, and after the bounded
  // wait it is cancelled so that it does not come out later unasked.
  using Steady = std::chrono::steady_clock;
  auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs_);
  bool completed = false;
  for (;;) {
    int state = JobState();
    if (state == kJobCompleted) {
      completed = true;
      break;
    }
    // A server without job history forgets a job once it has gone through
    // its printer; a server that went away cannot finish it.
    if (state == kJobForgotten) {
      completed = true;
      break;
    }
    if (state == kJobCanceled || state == kJobAborted || state == kServerGone) break;
    if (Steady::now() >= deadline) {
      cupsCancelJob2(http_, queue_.c_str(), jobId_, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
  }
  Disconnect();
  return completed;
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
