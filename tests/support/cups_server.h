// A private CUPS server for the printing tests: cupsd on a unix socket in a
// temporary directory, with queues given by the test, and a loopback
// listener that takes what socket:// queues send.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace debitor::test {

// Accepts connections on 127.0.0.1 and keeps the bytes of each one.
class ByteSink {
 public:
  ByteSink();
  ~ByteSink();
  bool Ok() const { return listenFd_ >= 0; }
  uint16_t Port() const { return port_; }
  // Waits until count connections have ended; false on timeout.
  bool WaitFor(size_t count, int timeoutMs);
  std::vector<std::string> Received();

 private:
  void Run();
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> received_;
};

// The driver of a queue: what it takes and what reaches its device.
enum class QueueDriver : uint8_t {
  Raw,  // a raw queue: file: queues get a pass-through PPD for raw jobs, others none
  Pdf,  // a PDF printer: it takes application/pdf and its device gets the PDF as sent
};

struct QueueSpec {
  std::string name;
  std::string deviceUri;  // "file:" + a name: a file in the server directory
  bool accepting = true;
  bool isDefault = false;
  QueueDriver driver = QueueDriver::Raw;
};

class CupsServer {
 public:
  CupsServer() = default;
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // The cupsd program, or empty when it is not installed.
  static std::string Daemon();
  // Starts cupsd with the queues and points this process's CUPS clients at
  // it; false (with the reason in Error()) when it does not come up.
  // extraConfig is appended to cupsd.conf.
  bool Start(const std::vector<QueueSpec>& queues, const std::string& extraConfig = "");
  // Stops cupsd (SIGTERM, then SIGKILL after a while); safe to call twice.
  void Stop();
  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path FileOutput(const std::string& name) const { return dir_ / name; }
  const std::string& Error() const { return error_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string error_;
};

// A port on 127.0.0.1 that nothing listens on.
uint16_t DeadPort();

// Stops or starts a queue's printer, as cupsdisable and cupsenable do; the
// queue keeps accepting jobs.
bool SetPrinterStopped(const char* queue, bool stopped);
// The states of the queue's jobs that have not ended.
std::vector<int> ActiveJobStates(const char* queue);
// The copies the last job of the queue was asked for (0 when it has none).
int LastJobCopies(const char* queue);

}  // namespace debitor::test
