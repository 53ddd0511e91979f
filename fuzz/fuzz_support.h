// What every fuzz target shares: the reading of its input as a stream of
// choices and byte strings, the private working directory, and the way a
// broken invariant is reported (an abort, which libFuzzer and the corpus
// replay both count as a finding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entry point of every target, called once per input by libFuzzer or by
// the corpus replay (replay_main.cpp).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace debitor::fuzz {

// The fuzzer's bytes read front to back.  Past the end every read gives 0
// or an empty string, so any input is a complete one.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }
  size_t Left() const { return size_ - pos_; }
  uint8_t Byte();
  uint16_t Word();
  // A number in 0 .. bound - 1 (bound > 0).
  uint32_t Below(uint32_t bound);
  bool Flag() { return (Byte() & 1) != 0; }
  // A string of at most maxLength bytes: a length byte pair, then the bytes.
  std::string Bytes(size_t maxLength);
  // Everything that is left.
  std::string Rest();

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Creates a private temporary directory, makes it the current one for the
// rest of the process (the system keeps its files in the current
// directory), caps the size of any file the process writes, and removes the
// directory at exit.  Safe to call more than once.
void EnterWorkDirectory();
// Removes every file of the working directory (the fresh start of an input).
void ClearWorkDirectory();
// The largest file a target may write (bytes): a write past it ends the
// process with SIGXFSZ, a finding, never a full disk.
constexpr uint64_t kFileSizeCap = 64ull << 20;

// Whole file / write whole file, as bytes; a missing file reads as empty.
std::string ReadFile(const std::string& name);
void WriteFile(const std::string& name, std::string_view bytes);
bool Exists(const std::string& name);
// The number of descriptors this process holds open.
int OpenDescriptors();
// The file cut into whole pieces of `size` bytes (a trailing fragment left out).
std::vector<std::string> FilePieces(const std::string& name, size_t size);

// A fault for the next operation of a storage target: the sweeps' kinds, or
// too little free space for the safety copy.
enum class Fault { None, FailRead, FailWrite, TornWrite, FullDisk, Crash, TornCrash, NoSpace };
// The fault of the next step, from the input: none three times in four;
// `n`, the read or write it strikes (or the free space in units), is 1 .. nBound.
Fault NextFault(Input& input, uint32_t nBound, long& n);
// The faults cleared, as at a fresh start.  Syncs are counted but do not
// wait for the disk: what the targets check survives a crash of the
// process, not of the machine.
void NoFaults();
// Plans the fault at the n-th read or write, or n * freeSpaceUnit bytes of
// free space; false for Fault::None.
bool Plant(Fault fault, long n, uint64_t freeSpaceUnit);

// A broken invariant: prints what and aborts.
[[noreturn]] void Fail(const char* what, const std::string& detail = {});
inline void Check(bool condition, const char* what, const std::string& detail = {}) {
  if (!condition) Fail(what, detail);
}

}  // namespace debitor::fuzz
