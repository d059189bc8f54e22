// One thread that runs posted tasks in the order they were posted, with a bounded queue. Work
// that may commit runs here rather than on an io thread or the database's writer thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lyravine::functions {

class SerialWorker {
 public:
  // Starts the thread; at most `max_queued` tasks wait at any time.
  explicit SerialWorker(std::size_t max_queued);
  // Stops (see Stop).
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `task`; false, without running it, when the queue is full or the worker stopped.
  bool Post(std::function<void()> task);

  // Runs the tasks already queued, refuses new ones and joins the thread. Must not run on the
  // worker's own thread.
  void Stop();

 private:
  void Loop();

  const std::size_t max_queued_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;  // GUARDED_BY(mutex_)
  bool stopping_ = false;                    // GUARDED_BY(mutex_)
  std::mutex stop_mutex_;                    // makes concurrent Stop calls wait for the first
  std::thread thread_;
};

}  // namespace lyravine::functions
