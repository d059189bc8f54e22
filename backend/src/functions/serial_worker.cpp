/*
 * Post queues tasks under the mutex, Loop runs them one at a time outside the lock, and Stop lets
 * the queue drain before it joins the thread.
 */
#include "functions/serial_worker.h"

#include <utility>

namespace lyravine::functions {

// thread_ is declared last, so every other member is initialized before Loop starts.
SerialWorker::SerialWorker(std::size_t max_queued)
    : max_queued_(max_queued), thread_([this] { Loop(); }) {}

SerialWorker::~SerialWorker() { Stop(); }

bool SerialWorker::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || tasks_.size() >= max_queued_) return false;
    tasks_.push_back(std::move(task));
  }
  cv_.notify_one();
  return true;
}

void SerialWorker::Stop() {
  std::lock_guard stop_lock(stop_mutex_);
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

void SerialWorker::Loop() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return !tasks_.empty() || stopping_; });
      // The queue is empty here only when stopping, so every task queued before Stop still runs.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace lyravine::functions
