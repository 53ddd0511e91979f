// A fixed array of plain values for the engine's large tables (the index of
// the dictionary, the accumulators), zero-filled, in memory the system may
// back with large pages: the tables are read at random, one customer a
// record, and small pages would cost a translation miss on nearly every
// access.  Internal to the ledger library.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace debitor::ledger_detail {

template <class T>
class BigArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  BigArray() = default;
  ~BigArray() { Release(); }
  BigArray(const BigArray&) = delete;
  BigArray& operator=(const BigArray&) = delete;

  // count values of 0; false when the memory cannot be had.
  bool Assign(size_t count) {
    Release();
    if (count == 0) return true;
    bytes_ = count * sizeof(T);
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      bytes_ = 0;
      return false;
    }
#ifdef MADV_HUGEPAGE
    if (bytes_ >= (size_t{2} << 20)) ::madvise(p, bytes_, MADV_HUGEPAGE);
#endif
    data_ = static_cast<T*>(p);
    size_ = count;
    return true;
  }
  size_t size() const { return size_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  void Release() {
    if (data_) ::munmap(data_, bytes_);
    data_ = nullptr;
    size_ = bytes_ = 0;
  }
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t bytes_ = 0;
};

}  // namespace debitor::ledger_detail
