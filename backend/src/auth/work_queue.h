// A few threads that run slow account jobs (password hashing, commits) so the io threads stay
// free for reads. Jobs wait per key (the client address) and the threads serve the keys in
// turn, with at most a few jobs of one key running at once. A key with a backlog (a client that
// keeps several jobs waiting) is served only by background threads that run at the lowest CPU
// priority, so a flood gets the CPU time nobody else wants and another client's job starts at
// once on a foreground thread. Bounded in all and per key: a flood is refused, not queued.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/status.h"

namespace lyravine::auth {

struct WorkQueueLimits {
  std::size_t threads = 1;              // foreground: keys with a single job waiting
  std::size_t background_threads = 1;   // keys with a backlog; at least one
  std::size_t max_waiting = 1;          // jobs posted and not yet started, all keys together
  std::size_t max_waiting_per_key = 1;  // the same for one key
  std::size_t max_running_per_key = 1;  // jobs of one key running at once
};

class WorkQueue {
 public:
  // `log` receives a line when a background thread cannot lower its priority (it then runs at
  // normal priority).
  WorkQueue(WorkQueueLimits limits, std::function<void(std::string_view)> log);
  // Runs the jobs already posted, then joins the threads.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Queues `job` to run on one of the threads, after the jobs of `key` posted before it.
  // resource-exhausted, dropping the job, when a bound of the limits is reached.
  Status Post(const std::string& key, std::function<void()> job);

 private:
  struct KeyState {
    std::deque<std::function<void()>> waiting;
    std::size_t running = 0;
  };

  void Run(bool background);
  // The first key in turn that has room to run a job and whose waiting jobs are a backlog (for
  // a background thread) or a single job (for a foreground one); rotation_.end() when none.
  // REQUIRES: mutex_ held.
  std::list<std::string>::iterator NextKey(bool background);

  const WorkQueueLimits limits_;
  const std::function<void(std::string_view)> log_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::unordered_map<std::string, KeyState> keys_;  // guarded by mutex_
  std::list<std::string> rotation_;  // keys with waiting jobs, next in turn first; mutex_
  std::size_t waiting_ = 0;          // guarded by mutex_
  bool stopping_ = false;            // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace lyravine::auth
