// A few threads for the file work that blocks on the disk (writing and fsyncing uploads, hashing
// them, committing their records), so that the HTTP io threads stay free for downloads and
// reads. The queue is bounded: a burst of uploads is refused rather than held in memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lyravine::files {

class DiskWorkers {
 public:
  DiskWorkers(std::size_t threads, std::size_t max_queued);
  // Runs the jobs already accepted, then joins the threads.
  ~DiskWorkers();
  DiskWorkers(const DiskWorkers&) = delete;
  DiskWorkers& operator=(const DiskWorkers&) = delete;

  // Queues `job` for one of the threads (in order among waiting jobs) and returns true; returns
  // false without taking it when `max_queued` jobs already wait.
  [[nodiscard]] bool TryPost(std::function<void()> job);

 private:
  void Run();

  const std::size_t max_queued_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;  // guarded by mutex_
  bool stopping_ = false;                   // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace lyravine::files
