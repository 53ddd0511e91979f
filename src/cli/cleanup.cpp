#include "cli/cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "files/known_files.h"

namespace debitor {

namespace {

constexpr size_t kPathRoom = 4096;
char g_directory[kPathRoom];
char g_file[kPathRoom];
std::atomic<bool> g_directorySet{false};
std::atomic<bool> g_fileSet{false};

void Store(char* room, std::atomic<bool>& set, const std::string& path) {
  set.store(false);
  if (path.empty() || path.size() >= kPathRoom) return;
  std::memcpy(room, path.c_str(), path.size() + 1);
  set.store(true);
}

void OnSignal(int signal) {
  if (g_fileSet.load()) unlink(g_file);
  if (g_directorySet.load()) {
    int dir = open(g_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      // The names are views of literals: no allocation in the handler.
      char name[64];
      for (const KnownFile& f : kKnownFiles) {
        if (f.Name.size() >= sizeof name) continue;
        std::memcpy(name, f.Name.data(), f.Name.size());
        name[f.Name.size()] = '\0';
        unlinkat(dir, name, 0);
      }
      close(dir);
    }
    rmdir(g_directory);
  }
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

}  // namespace

void RemoveLeftoversOnSignals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = OnSignal;
    sigfillset(&act.sa_mask);
    sigaction(s, &act, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  // A file grown past its size limit is a failed write, not the end.
  signal(SIGXFSZ, SIG_IGN);
}

void SetLeftoverDirectory(const std::string& path) { Store(g_directory, g_directorySet, path); }
void SetLeftoverFile(const std::string& path) { Store(g_file, g_fileSet, path); }

}  // namespace debitor
