/*
 * Turns the fuzzer's bytes into choices, keeps the process in a temporary directory of its own,
 * and arms file faults. EnterWorkDirectory has to come before ClearWorkDirectory, which empties
 * the path it stored. A storage step draws a fault with NextFault, arms it with Plant and drops it
 * with NoFaults before the files are compared. Fail ends the process by abort, which skips the
 * atexit removal, so the directory of a failing input stays on disk.
 */
#include "fuzz_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/file_services.h"
#include "support/file_fault_kinds.h"

namespace debitor::fuzz {

uint8_t Input::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

uint16_t Input::Word() {
  // Read in its own statement because the operands of | have no fixed order; the low byte must
  // come first for an input to replay alike.
  uint16_t low = Byte();
  return static_cast<uint16_t>(low | Byte() << 8);
}

uint32_t Input::Below(uint32_t bound) {
  // Small bounds use up one byte, larger ones four: bytes 01 02 03 04 give 0x02010403 before the
  // remainder.
  if (bound <= 256) return Byte() % bound;
  uint32_t v = Word();
  v = v << 16 | Word();
  return v % bound;
}

std::string Input::Bytes(size_t maxLength) {
  // With maxLength 16 a word of 20 gives 20 % 17 = 3 bytes; the length is then cut to what is
  // left.
  size_t length = Word() % (maxLength + 1);
  if (length > Left()) length = Left();
  std::string s(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length;
  return s;
}

std::string Input::Rest() {
  std::string s(reinterpret_cast<const char*>(data_ + pos_), Left());
  pos_ = size_;
  return s;
}

namespace {

std::filesystem::path& WorkDirectory() {
  static std::filesystem::path dir;
  return dir;
}

void RemoveWorkDirectory() {
  std::error_code ec;
  if (!WorkDirectory().empty()) std::filesystem::remove_all(WorkDirectory(), ec);
}

}  // namespace

void EnterWorkDirectory() {
  if (!WorkDirectory().empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "debitor-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fail("cannot make the working directory", pattern);
  // mkdtemp has replaced the X's in place, so pattern now holds the real name.
  WorkDirectory() = pattern;
  if (chdir(pattern.c_str()) != 0) Fail("cannot enter the working directory", pattern);
  std::atexit(RemoveWorkDirectory);
  rlimit limit{};
  // Only the soft limit is lowered, and a stricter one already set is kept.
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kFileSizeCap)) {
    limit.rlim_cur = kFileSizeCap;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
}

void ClearWorkDirectory() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(WorkDirectory(), ec)) {
    std::error_code ignored;
    // Owner rights are added first, since a directory without them could not be emptied.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write a starting file", name);
}

bool Exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

int OpenDescriptors() { return test::OpenDescriptorCount(); }

std::vector<std::string> FilePieces(const std::string& name, size_t size) {
  std::string bytes = ReadFile(name);
  std::vector<std::string> pieces;
  // 32 bytes in pieces of 15 give two, the last 2 bytes dropped; size must be above zero or the
  // loop would not advance.
  for (size_t at = 0; at + size <= bytes.size(); at += size) pieces.push_back(bytes.substr(at, size));
  return pieces;
}

Fault NextFault(Input& input, uint32_t nBound, long& n) {
  Fault fault = Fault::None;
  uint8_t f = input.Byte();
  // Values 208 to 255 pick a fault: 208 % 7 is 5, so 208 gives 6, TornCrash.
  if (f >= 208) fault = static_cast<Fault>(1 + f % 7);
  n = 1 + static_cast<long>(input.Below(nBound));
  return fault;
}

void NoFaults() {
  ResetFileFaults();
  FileFaults().syncsFree = true;
}

bool Plant(Fault fault, long n, uint64_t freeSpaceUnit) {
  using test::SweepFault;
  switch (fault) {
    case Fault::None: return false;
    case Fault::FailRead: test::PlantFault(SweepFault::FailRead, n); break;
    case Fault::FailWrite: test::PlantFault(SweepFault::FailWrite, n); break;
    case Fault::TornWrite: test::PlantFault(SweepFault::TornWrite, n); break;
    case Fault::FullDisk: test::PlantFault(SweepFault::FullDisk, n); break;
    case Fault::Crash: test::PlantFault(SweepFault::Crash, n); break;
    case Fault::TornCrash: test::PlantFault(SweepFault::TornCrash, n); break;
    case Fault::NoSpace: {
      FileFaultPlan& plan = FileFaults();
      plan.syncsFree = true;
      plan.freeSpaceSet = true;
      // With n = 3 and a unit of 8, 24 bytes count as free.
      plan.freeSpace = static_cast<uint64_t>(n) * freeSpaceUnit;
      break;
    }
  }
  return true;
}

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace debitor::fuzz
