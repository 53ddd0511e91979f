// The printer through CUPS (libcups): jobs on CUPS destinations, raw or PDF.
// The server is found the standard libcups way (CUPS_SERVER, client.conf).
#pragma once

#include <cstdint>
#include <string>

#include "platform/printer.h"

typedef struct _http_s http_t;

namespace debitor {

class CupsPrinter : public Printer {
 public:
  CupsPrinter() = default;
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  bool FindNetworkPrinter(std::string& name) override;
  PrintStatus ListDestinations(std::vector<PrinterDestination>& destinations) override;
  PrintStatus Describe(std::string_view destination, DestinationInfo& info) override;
  PrintStatus Open(const PrintJob& job) override;
  bool Write(const void* data, size_t count) override;
  bool Close() override;
  void Abort() override;

  // The bound on connecting to the server and on each request and send: a
  // server that does not answer within it fails the print.
  void SetIoTimeoutMs(uint32_t ms) { timeoutMs_ = ms; }
  uint32_t IoTimeoutMs() const { return timeoutMs_; }
  // The queue and job id of the last job opened (0 when none).
  const std::string& LastQueue() const { return queue_; }
  int LastJobId() const { return jobId_; }

  // Whether a device URI names a network printer (ipp, ipps, http, https,
  // socket, lpd, smb, dnssd).
  static bool IsNetworkUri(std::string_view deviceUri);

 private:
  void Disconnect();
  // A connection to the server, bounded by the timeout; nullptr when it
  // does not answer.
  http_t* Connect() const;

  http_t* http_ = nullptr;
  std::string queue_;
  int jobId_ = 0;
  bool documentOpen_ = false;
  uint32_t timeoutMs_ = 5000;
};

}  // namespace debitor
