/*
 * A fixed set of threads takes jobs from one bounded FIFO queue shared under `mutex_`. TryPost
 * refuses a job when the queue is full. The destructor sets `stopping_`, and each thread keeps
 * taking jobs until the queue is empty before it returns, so accepted jobs still run.
 */
#include "files/disk_workers.h"

namespace lyravine::files {

DiskWorkers::DiskWorkers(std::size_t threads, std::size_t max_queued) : max_queued_(max_queued) {
  // The threads start Run at once; `threads_` is declared last, so the queue, mutex and limit
  // already exist when they do.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

DiskWorkers::~DiskWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool DiskWorkers::TryPost(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (jobs_.size() >= max_queued_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void DiskWorkers::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The wait ends only on stop or work; returning only when the queue is empty lets a stopping
      // pool finish its backlog.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs outside the lock, so other threads can take jobs and TryPost is not blocked
    // meanwhile.
    job();
  }
}

}  // namespace lyravine::files
