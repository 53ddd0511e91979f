/*
 * Runs a private cupsd for a test and gives its queues something to print to. Start lays out a
 * temporary directory with the configuration, printers and drivers, spawns the daemon, waits until
 * its unix socket answers and then points this process's CUPS calls there; the functions at the
 * end rely on that setting to find the server. ByteSink stands in for a network printer: one
 * thread takes connections in turn and hands their bytes to the test under a mutex. DeadPort
 * serves the opposite case, a device that refuses.
 */
#include "support/cups_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace debitor::test {

namespace {

// A pass-through driver: its only filter copies the job's bytes unchanged
// (a file: queue without any filter would write nothing).
constexpr const char* kPassThroughPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAW.PPD"
*Manufacturer: "Test"
*Product: "(Raw)"
*ModelName: "Raw"
*ShortNickName: "Raw"
*NickName: "Raw pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)PPD";

// A PDF printer: PDF goes to the device as it was sent (and nothing else
// is taken).
std::string PdfPpd() {
  // The two replaced lines must stay in kPassThroughPpd letter for letter: when find misses one,
  // replace throws std::out_of_range.
  std::string ppd = kPassThroughPpd;
  const std::string raw = "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"";
  ppd.replace(ppd.find(raw), raw.size(), "*cupsFilter: \"application/pdf 0 gziptoany\"");
  const std::string nick = "*NickName: \"Raw pass-through\"";
  ppd.replace(ppd.find(nick), nick.size(), "*NickName: \"PDF pass-through\"");
  return ppd;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// A successful connect is the whole test: nothing is sent, and the connection is closed at once.
// Start polls with this to learn when cupsd is listening.
bool SocketAnswers(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // One byte less than the array is copied, so the zero from addr{} still ends the path.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

// --- ByteSink ---

ByteSink::ByteSink() {
  // Close-on-exec keeps the pipe and the sockets out of a cupsd spawned while the sink lives.
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) return;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below tells which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return;
  }
  // Set only once the socket listens, so Ok() is false after a failure at any earlier step. The
  // thread comes last because Run reads this member without a lock.
  listenFd_ = fd;
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

ByteSink::~ByteSink() {
  // The byte wakes Run from either of its polls. The descriptors may be closed only after the
  // join, since until then the thread still polls them.
  if (stopPipe_[1] >= 0) {
    char c = 0;
    (void)!write(stopPipe_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) close(listenFd_);
  for (int fd : stopPipe_)
    if (fd >= 0) close(fd);
}

void ByteSink::Run() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // An interrupted poll leaves revents without meaning, so the loop starts over.
    if (poll(fds, 2, -1) < 0) continue;
    // The stop byte is never read, so the pipe stays readable and a stop asked for at any moment
    // is seen at the next poll.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int conn = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    std::string bytes;
    char buf[8192];
    for (;;) {
      // The stop pipe is watched here too: a client that keeps its connection open would otherwise
      // block the destructor's join. What such a connection has sent so far is dropped.
      pollfd cf[2] = {{conn, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(cf, 2, -1) < 0) continue;
      if (cf[1].revents) {
        close(conn);
        return;
      }
      ssize_t n = read(conn, buf, sizeof buf);
      // Zero is the sender's close and a negative value an error; both end the connection, and the
      // bytes read until then are kept. A connection that sent nothing adds an empty string and
      // counts as well.
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    close(conn);
    // The lock is held only to hand over a finished connection, so tests never wait on a slow
    // sender for it.
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(std::move(bytes));
    changed_.notify_all();
  }
}

// The count runs from the sink's creation, not from this call. After two ended connections
// WaitFor(2) returns at once, and a test that waits for one more must ask for 3.
bool ByteSink::WaitFor(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

std::vector<std::string> ByteSink::Received() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy made under the lock, because the thread may append while the caller reads.
  return received_;
}

uint16_t DeadPort() {
  // Bound and closed again: for a moment nothing else takes it, and nothing
  // listens on it.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  uint16_t port = 9;  // discard: refused on a test machine
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

// --- CupsServer ---

std::string CupsServer::Daemon() {
  // The first path this process may execute wins.
  for (const char* p : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd", "/sbin/cupsd"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

CupsServer::~CupsServer() {
  // The daemon must be gone first, or it could still write into the directory while it is removed.
  // The error code form keeps a failed removal from throwing out of the destructor.
  Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool CupsServer::Start(const std::vector<QueueSpec>& queues, const std::string& extraConfig) {
  std::string daemon = Daemon();
  if (daemon.empty()) {
    error_ = "cupsd is not installed";
    return false;
  }
  // mkdtemp replaces the X's in this string itself, so it must be writable and holds the real name
  // afterwards. The directory comes with mode 0700, hence the chmod below.
  std::string pattern = "/tmp/debitor-cups-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    error_ = "no temporary directory";
    return false;
  }
  dir_ = pattern;
  // Filters and backends run as user lp: the directory must be open to it.
  chmod(dir_.c_str(), 0755);
  for (const char* sub : {"ppd", "spool", "tmp", "cache", "state", "log"}) {
    std::filesystem::create_directory(dir_ / sub);
    chmod((dir_ / sub).c_str(), 0755);
  }
  std::string d = dir_.string();
  std::string socketPath = d + "/cups.sock";
  WriteText(dir_ / "cupsd.conf", "Listen " + socketPath +
                                     "\n"
                                     "Browsing No\n"
                                     "BrowseLocalProtocols none\n"
                                     "WebInterface No\n"
                                     "LogLevel warn\n"
                                     "DefaultAuthType None\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                     "  </Limit>\n</Policy>\n" + extraConfig);
  // FileDevice Yes is what lets cupsd accept the file: device URIs built below.
  WriteText(dir_ / "cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                                          "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nAccessLog " +
                                          d + "/log/access_log\nErrorLog " + d + "/log/error_log\nPageLog " + d +
                                          "/log/page_log\nPrintcap " + d + "/printcap\nFileDevice Yes\n");
  std::string printers;
  for (const QueueSpec& q : queues) {
    std::string uri = q.deviceUri;
    if (uri.rfind("file:", 0) == 0) uri = "file://" + d + "/" + uri.substr(5);
    if (q.driver == QueueDriver::Pdf)
      WriteText(dir_ / "ppd" / (q.name + ".ppd"), PdfPpd());
    else if (q.deviceUri.rfind("file:", 0) == 0)
      WriteText(dir_ / "ppd" / (q.name + ".ppd"), kPassThroughPpd);
    printers += std::string(q.isDefault ? "<DefaultPrinter " : "<Printer ") + q.name + ">\nDeviceURI " + uri +
                "\nState Idle\nAccepting " + (q.accepting ? "Yes" : "No") + "\n" +
                (q.isDefault ? "</DefaultPrinter>\n" : "</Printer>\n");
  }
  WriteText(dir_ / "printers.conf", printers);

  std::string conf = d + "/cupsd.conf";
  std::string files = d + "/cups-files.conf";
  // With -f cupsd stays in the foreground, so pid_ remains the daemon itself and waitpid and kill
  // reach it. The array points into daemon, conf and files, which must outlive the spawn.
  std::vector<char*> argv = {daemon.data(),       const_cast<char*>("-f"), const_cast<char*>("-c"), conf.data(),
                             const_cast<char*>("-s"), files.data(),       nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string out = d + "/log/cupsd.out";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of descriptor 1, as the actions run in order; both output streams then
  // end up in cupsd.out.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  int rc = posix_spawn(&pid_, daemon.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself. pid_ is put back to -1 because its value is not
  // specified after a failure, and Stop would signal whatever it held.
  if (rc != 0) {
    pid_ = -1;
    error_ = "cupsd could not be started";
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!SocketAnswers(socketPath)) {
    int status = 0;
    // A daemon that rejects its configuration exits early; noticing it here saves waiting out the
    // ten seconds. This waitpid has reaped it, so pid_ is cleared lest Stop signal a number the
    // system may have given away again.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "cupsd ended at start-up (see " + d + "/log)";
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = "cupsd does not answer on its socket";
      Stop();
      return false;
    }
    usleep(5000);
  }
  // Done only once the server answers, and for the whole process. LPDEST and PRINTER would take
  // precedence over the default queue in printers.conf, so they go.
  setenv("CUPS_SERVER", socketPath.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  cupsSetServer(nullptr);  // forget a server found earlier in this thread
  return true;
}

void CupsServer::Stop() {
  // Besides allowing a second call, this keeps -1 away from kill, which would signal every process
  // it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  // Zero means the daemon still runs. Any other result, an error included, ends the wait; after
  // SIGKILL a blocking waitpid collects the process so that no zombie stays.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(5000);
  }
  pid_ = -1;
}

// Stops or starts a queue's printer, as cupsdisable and cupsenable do; the
// queue keeps accepting jobs.
bool SetPrinterStopped(const char* queue, bool stopped) {
  ipp_t* request = ippNewRequest(stopped ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // cupsDoRequest frees the request, so only the answer is deleted here.
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  // The successful IPP status codes are the lowest ones, up to this value.
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

// The states of the queue's jobs that have not ended.
std::vector<int> ActiveJobStates(const char* queue) {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users. A failed query gives -1, so the result is then empty,
  // just as for a queue with no active job.
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
  std::vector<int> states;
  for (int i = 0; i < count; ++i) states.push_back(jobs[i].state);
  cupsFreeJobs(count, jobs);
  return states;
}

// The copies the last job of the queue was asked for (0 when unknown).
int LastJobCopies(const char* queue) {
  cups_job_t* jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  int last = 0;
  // Job ids grow, so the highest is the newest whatever the order of the list: ids 3, 7, 5 give 7.
  // Zero is never a job id and marks an empty list.
  for (int i = 0; i < count; ++i) last = jobs[i].id > last ? jobs[i].id : last;
  cupsFreeJobs(count, jobs);
  if (last == 0) return 0;
  // The job list carries no copy count, so the job's attributes are fetched with a second request.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", last);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  ipp_attribute_t* copies = answer ? ippFindAttribute(answer, "copies", IPP_TAG_INTEGER) : nullptr;
  int n = copies ? ippGetInteger(copies, 0) : 1;  // no attribute: one copy
  ippDelete(answer);
  return n;
}

}  // namespace debitor::test
