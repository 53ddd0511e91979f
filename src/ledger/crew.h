// A few helper threads that share out one job at a time among themselves:
// the engine's passes over large tables (the index of a large dictionary,
// the customer numbers of a batch of records) are bound by the memory's
// latency, and several threads keep several times as many reads in flight.
// The jobs only read what the caller does not change while they run, and
// write only their own share of the results; the caller waits before it
// reads those.  Internal to the ledger library.
//
//   Crew crew(8);
//   crew.Start([&](size_t part, size_t parts) { ... share `part` of `parts` ... });
//   ... the caller's own work meanwhile ...
//   crew.Wait();
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace debitor::ledger_detail {

class Crew {
 public:
  using Job = std::function<void(size_t part, size_t parts)>;

  // At most `helpers` threads, fewer on a machine of fewer cores or when a
  // thread cannot be had; with none, Start does the whole job itself.
  explicit Crew(size_t helpers) {
    unsigned cores = std::thread::hardware_concurrency();
    helpers = std::min<size_t>(helpers, cores > 1 ? cores - 1 : 0);
    try {
      for (size_t i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { Help(i); });
    } catch (const std::system_error&) {
    }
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

  // The parts a job is cut into.
  size_t Shares() const { return threads_.empty() ? 1 : threads_.size(); }
  // Gives job(part, parts) to every helper, part 0..parts-1, and returns.
  // The job before must have been waited for.
  void Start(Job job) {
    if (threads_.empty()) {
      job(0, 1);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
      parts_ = pending_ = threads_.size();
      ++round_;
    }
    start_.notify_all();
  }
  // Until every part of the job started last is done.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  void Help(size_t part) {
    for (size_t seen = 0;;) {
      Job job;
      size_t parts;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        job = job_;
        parts = parts_;
      }
      job(part, parts);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_all();
      }
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  Job job_;
  size_t round_ = 0;
  size_t parts_ = 0;
  size_t pending_ = 0;
  bool quit_ = false;
};

}  // namespace debitor::ledger_detail
