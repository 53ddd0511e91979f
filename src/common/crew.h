// A few helper threads that share out one job at a time among themselves:
// the engine's passes over large tables (the index of a large dictionary,
// the customer numbers of a batch of records) are bound by the memory's
// latency, and several threads keep several times as many reads in flight;
// a large report's text is made by them while its last part is written.
// The jobs only read what the caller does not change while they run, and
// write only their own share of the results; the caller waits before it
// reads those.
//
//   Crew crew(8);
//   crew.Start([&](size_t part, size_t parts) { ... share `part` of `parts` ... });
//   ... the caller's own work meanwhile ...
//   crew.Wait();   // the caller takes the parts still left, then waits
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace debitor {

class Crew {
 public:
  using Job = std::function<void(size_t part, size_t parts)>;

  // At most `helpers` threads, fewer on a machine of fewer cores or when a
  // thread cannot be had; with none, the caller does every part in Wait.
  explicit Crew(size_t helpers) {
    unsigned cores = std::thread::hardware_concurrency();
    helpers = std::min<size_t>(helpers, cores > 1 ? cores - 1 : 0);
    try {
      for (size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
    }
    hands_ = threads_.size() + 1;
  }
  ~Crew() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // The hands: the helpers and the caller.
  size_t Hands() const { return hands_; }
  // Offers job(part, parts) for every part 0..parts-1 to the helpers, and
  // returns.  By default a job is cut into a few parts per hand, so that a
  // thread the machine keeps waiting holds up no more than its few.  The
  // job before must have been waited for.
  void Start(Job job, size_t parts = 0) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
      parts_ = parts > 0 ? parts : kPartsPerHand * hands_;
      next_ = 0;
      pending_ = parts_;
      ++round_;
    }
    start_.notify_all();
  }
  // Takes the parts no helper has taken yet, then waits until every part
  // of the job started last is done.
  void Wait() {
    Work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  static constexpr size_t kPartsPerHand = 4;

  // Does parts of the current job until none is left to take.
  void Work() {
    for (;;) {
      size_t part, parts;
      const Job* job;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (next_ >= parts_) return;
        part = next_++;
        parts = parts_;
        job = &job_;
      }
      // (job_ is not changed before every part is done: Start follows Wait.)
      (*job)(part, parts);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_all();
    }
  }
  void Help() {
    for (size_t seen = 0;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
      }
      Work();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  Job job_;
  size_t round_ = 0;
  size_t hands_ = 1;
  size_t parts_ = 0;
  size_t next_ = 0;     // the next part to take
  size_t pending_ = 0;  // parts not done yet
  bool quit_ = false;
};

}  // namespace debitor
