/*
 * Prints a text file or an answer's text layout through PrintFile. Both commands first install the
 * CUPS printer, then let RequestOf settle the copies and the destination, and only then open or
 * make the text; an answer is written to a private file and rewound before printing. The installed
 * platform is shared by the whole process, so CupsForCommand must stay alive until PrintFile
 * returns.
 */
#include "cli/print_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/strings.h"
#include "output/printing.h"
#include "platform/backend.h"
#include "platform/cups_printer.h"

namespace debitor {

namespace {

// The message in RequestOf spells out 999 as well, so the two change together.
constexpr int kMaxCopies = 999;

// Installs the CUPS printer for the command's life (the command line runs
// before the program installs its machine).
class CupsForCommand {
 public:
  CupsForCommand() : previous_(Plat()) {
    // Only the printer is replaced; the rest of the platform stays as it was. The pointer leads to
    // this object's own member, so the object must not be copied and the old platform has to be
    // back before it goes.
    Platform p = previous_;
    p.printer = &cups_;
    SetPlatform(p);
  }
  ~CupsForCommand() { SetPlatform(previous_); }
  CupsForCommand(const CupsForCommand&) = delete;
  CupsForCommand& operator=(const CupsForCommand&) = delete;

 private:
  CupsPrinter cups_;
  Platform previous_;
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// The first three bytes of the data directory's PRINTER.STP (any letter
// case) are "Net": the program prints on the first network printer.
bool SetupAsksForNetwork(const std::string& dataDir) {
  DIR* dir = opendir(dataDir.c_str());
  if (!dir) return false;
  std::string name;
  while (dirent* e = readdir(dir))
    if (NamesEqualIgnoringCase(e->d_name, "PRINTER.STP")) name = e->d_name;
  closedir(dir);
  if (name.empty()) return false;
  Fd setup;
  // O_NONBLOCK keeps the open from hanging on a pipe of that name; the fstat check then turns away
  // whatever is not a regular file.
  setup.fd = open((dataDir + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (setup.fd < 0 || fstat(setup.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char marker[3];
  return pread(setup.fd, marker, 3, 0) == 3 && marker[0] == 'N' && marker[1] == 'e' && marker[2] == 't';
}

// The request of --printer and --copies, PRINTER.STP's choice without
// --printer.
Outcome RequestOf(const Invocation& inv, PrintRequest& request) {
  if (const std::string* copies = inv.Value("--copies")) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(copies->c_str(), &end, 10);
    // The end pointer catches trailing text and errno a number too large for long: 3 passes, while
    // 3x, 0 and 1000 are refused.
    if (copies->empty() || *end != '\0' || errno != 0 || n < 1 || n > kMaxCopies)
      return WrongCommandLine("--copies takes a number from 1 to 999, not '" + *copies + "'");
    request.copies = static_cast<int>(n);
  }
  if (const std::string* printer = inv.Value("--printer")) {
    request.destination = *printer;
  } else {
    std::string network;
    request.destination = std::string(kLocalPrinter);
    // Each step must succeed in turn, otherwise the local printer set above stays the destination.
    // This needs CupsForCommand to be installed already.
    if (SetupAsksForNetwork(inv.DataDir) && Plat().printer->FindNetworkPrinter(network) && !network.empty())
      request.destination = network;
  }
  return Done();
}

Outcome Printed(PrintOutcome outcome) {
  if (outcome == PrintOutcome::Done) return Done();
  return Failure(PrintOutcomeText(outcome));
}

}  // namespace

// The trailing space matters: "print report" matches, a command that merely begins with those five
// letters does not.
bool IsPrintCommand(const Invocation& inv) { return inv.Command == "print" || inv.Command.rfind("print ", 0) == 0; }

Outcome RunPrintFile(const Invocation& inv) {
  CupsForCommand cups;
  PrintRequest request;
  if (Outcome o = RequestOf(inv, request); !o.Ok()) return o;
  const std::string& path = inv.Operands.at(0);
  Fd file;
  file.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return Failure("cannot open " + path + ": " + ErrorText(errno));
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return Failure(path + " is not a file");
  size_t slash = path.rfind('/');
  request.title = slash == std::string::npos ? path : path.substr(slash + 1);
  return Printed(PrintFile(file.fd, 32768, request));
}

Outcome PrintAnswer(const Invocation& inv, const Answer& answer) {
  CupsForCommand cups;
  PrintRequest request;
  if (Outcome o = RequestOf(inv, request); !o.Ok()) return o;
  request.title = answer.DocumentTitle.empty() ? answer.Title : answer.DocumentTitle;
  // The text into a private file first: the printout starts only when the
  // report is complete.
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/debitor-print.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Fd text;
  text.fd = mkstemp(name.data());
  if (text.fd < 0) return Failure("cannot make a private file: " + ErrorText(errno));
  unlink(name.data());
  int error = 0;
  Outcome made = answer.Text([&](std::string_view bytes) {
    while (!bytes.empty() && error == 0) {
      ssize_t n = write(text.fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error = n < 0 ? errno : EIO;
      else bytes.remove_prefix(static_cast<size_t>(n));
    }
    return error == 0;
  });
  if (!made.Ok()) return made;
  // Text can come back as Done after put refused a block, so the write error is checked
  // separately.
  if (error) return Failure("cannot write a private file: " + ErrorText(error));
  // The writes left the position at the end of the file, and the printout has to begin at its
  // start.
  if (lseek(text.fd, 0, SEEK_SET) != 0) return Failure("cannot read a private file: " + ErrorText(errno));
  return Printed(PrintFile(text.fd, 32768, request));
}

}  // namespace debitor
