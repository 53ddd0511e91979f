#include "support/file_fault_kinds.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/file_services.h"

namespace debitor::test {

namespace {

// One file as the power-loss model sees it.
struct Node {
  std::string durable;  // its bytes as last made durable
  struct Step {
    bool cut;          // a cut to `offset`, or a write of `bytes` there
    uint64_t offset;
    std::string bytes;
  };
  std::vector<Step> later;  // the writes and cuts since, in order
  mode_t mode = 0644;
};

struct Model {
  bool on = false;
  SweepFault fault = SweepFault::PowerLoss;
  std::vector<Node> nodes;
  std::map<std::pair<dev_t, ino_t>, size_t> live;  // a file's node, by its device and inode
  // The durable names of each directory followed (the current one from the
  // start, another from just before the file services first change a name
  // in it), by its real path.
  std::map<std::string, std::map<std::string, size_t>> names;
};

Model g_model;

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return bytes;
}

// The node of the open file, made now (with its bytes as they stand taken
// as durable) when the model has not met the file before.
size_t NodeOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return SIZE_MAX;
  auto key = std::make_pair(st.st_dev, st.st_ino);
  auto it = g_model.live.find(key);
  if (it != g_model.live.end()) return it->second;
  Node node;
  node.durable = ReadAll(fd);
  node.mode = st.st_mode & 07777;
  g_model.nodes.push_back(std::move(node));
  g_model.live[key] = g_model.nodes.size() - 1;
  return g_model.nodes.size() - 1;
}

// The real path of a directory (the key of its names), empty when it
// cannot be told.
std::string DirectoryKey(const char* directory) {
  std::error_code ec;
  const auto path = std::filesystem::canonical(directory ? directory : ".", ec);
  return ec ? std::string() : path.string();
}

// The regular files of the directory, by name.
std::vector<std::pair<std::string, struct stat>> Entries(const std::string& directory) {
  std::vector<std::pair<std::string, struct stat>> out;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return out;
  while (dirent* e = readdir(dir)) {
    struct stat st;
    const std::string path = directory + "/" + e->d_name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.emplace_back(e->d_name, st);
  }
  closedir(dir);
  return out;
}

// The names of the directory as they stand, each with its node.
void TakeNames(const std::string& directory) {
  if (directory.empty()) return;
  std::map<std::string, size_t>& names = g_model.names[directory];
  names.clear();
  for (auto& [name, st] : Entries(directory)) {
    auto it = g_model.live.find({st.st_dev, st.st_ino});
    size_t id;
    if (it != g_model.live.end()) {
      id = it->second;
    } else {
      int fd = ::open((directory + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      id = NodeOf(fd);
      ::close(fd);
    }
    names[name] = id;
  }
}

void Observe(const FileChange& c) {
  if (!g_model.on) return;
  if (c.kind == FileChange::DirectorySynced) {
    TakeNames(DirectoryKey(c.directory));
    return;
  }
  if (c.kind == FileChange::NamesChanging) {
    // A directory met for the first time: its names as they stand are the
    // durable ones.
    const std::string key = DirectoryKey(c.directory);
    if (!key.empty() && !g_model.names.count(key)) TakeNames(key);
    return;
  }
  if (c.kind == FileChange::Created && c.fresh) {
    // A new file: nothing of it is durable yet (its inode may be one a
    // removed file had: that file keeps its own node).
    struct stat st;
    if (fstat(c.handle, &st) != 0) return;
    Node node;
    node.mode = st.st_mode & 07777;
    g_model.nodes.push_back(std::move(node));
    g_model.live[{st.st_dev, st.st_ino}] = g_model.nodes.size() - 1;
    return;
  }
  const size_t id = NodeOf(c.handle);
  if (id == SIZE_MAX) return;
  Node& node = g_model.nodes[id];
  switch (c.kind) {
    case FileChange::Write:
      node.later.push_back({false, c.offset, std::string(static_cast<const char*>(c.bytes), c.count)});
      break;
    case FileChange::Cut: node.later.push_back({true, c.offset, {}}); break;
    case FileChange::Created: node.later.push_back({true, 0, {}}); break;  // an existing file cut to 0
    case FileChange::Synced:
      node.durable = ReadAll(c.handle);
      node.later.clear();
      break;
    case FileChange::DirectorySynced:
    case FileChange::NamesChanging: break;
  }
}

// The bytes of the node after the cut: its durable bytes and the steps kept.
std::string Survivor(const Node& node, SweepFault fault) {
  size_t keep = 0;
  if (fault == SweepFault::PowerLossKept) keep = node.later.size();
  if (fault == SweepFault::PowerLossHalf) keep = (node.later.size() + 1) / 2;
  std::string bytes = node.durable;
  for (size_t i = 0; i < keep; ++i) {
    const Node::Step& s = node.later[i];
    if (s.cut) {
      bytes.resize(s.offset, '\0');
    } else {
      if (bytes.size() < s.offset + s.bytes.size()) bytes.resize(s.offset + s.bytes.size(), '\0');
      bytes.replace(s.offset, s.bytes.size(), s.bytes);
    }
  }
  return bytes;
}

void WriteWhole(const std::string& name, const std::string& bytes, mode_t mode) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, mode);
  ::close(fd);
}

}  // namespace

bool StopsTheProcess(SweepFault fault) {
  return fault == SweepFault::Crash || fault == SweepFault::TornCrash || IsPowerLoss(fault);
}

bool IsPowerLoss(SweepFault fault) {
  return fault == SweepFault::PowerLoss || fault == SweepFault::PowerLossHalf || fault == SweepFault::PowerLossKept;
}

void PlantFault(SweepFault fault, long n) {
  FileFaultPlan& plan = FileFaults();
  plan.syncsFree = true;
  g_model = Model{};
  switch (fault) {
    case SweepFault::FailRead: plan.failReadAt = n; break;
    case SweepFault::FailWrite: plan.failWriteAt = n; break;
    case SweepFault::TornWrite:
      plan.failWriteAt = n;
      plan.shortTransfer = true;
      break;
    case SweepFault::FullDisk:
      plan.failWriteAt = n;
      plan.sticky = true;
      break;
    case SweepFault::Crash: plan.crashAfterWrite = n; break;
    case SweepFault::TornCrash:
      plan.crashAfterWrite = n;
      plan.shortTransfer = true;
      break;
    case SweepFault::PowerLoss:
    case SweepFault::PowerLossHalf:
    case SweepFault::PowerLossKept:
      plan.crashAfterWrite = n;
      g_model.on = true;
      g_model.fault = fault;
      TakeNames(DirectoryKey(nullptr));
      plan.observer = &Observe;
      break;
  }
}

void CutPowerIfPlanned() {
  const bool cut = g_model.on && FileFaults().crashed;
  FileFaults().observer = nullptr;
  if (cut) {
    for (auto& [directory, names] : g_model.names)
      for (auto& [name, st] : Entries(directory)) ::unlink((directory + "/" + name).c_str());
    std::map<size_t, std::string> made;  // a node already written, under the path
    for (auto& [directory, names] : g_model.names) {
      for (auto& [name, id] : names) {
        const std::string path = directory + "/" + name;
        auto it = made.find(id);
        if (it != made.end() && ::link(it->second.c_str(), path.c_str()) == 0) continue;
        const Node& node = g_model.nodes[id];
        WriteWhole(path, Survivor(node, g_model.fault), node.mode);
        made[id] = path;
      }
    }
  }
  g_model = Model{};
}

int OpenDescriptorCount() {
  int count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    ++count;
  return count;
}

}  // namespace debitor::test
