#include "auth/work_queue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lyravine::auth {
namespace {

// The nice value of the background threads: the lowest priority there is.
constexpr int kBackgroundNice = 19;

}  // namespace

WorkQueue::WorkQueue(WorkQueueLimits limits, std::function<void(std::string_view)> log)
    : limits_(limits), log_(std::move(log)) {
  for (std::size_t i = 0; i < limits_.threads; ++i) {
    threads_.emplace_back([this] { Run(/*background=*/false); });
  }
  for (std::size_t i = 0; i < limits_.background_threads; ++i) {
    threads_.emplace_back([this] { Run(/*background=*/true); });
  }
}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

Status WorkQueue::Post(const std::string& key, std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (waiting_ >= limits_.max_waiting) {
      return Status(Code::kResourceExhausted, "the service is busy; try again shortly");
    }
    KeyState& state = keys_[key];
    if (state.waiting.size() >= limits_.max_waiting_per_key) {
      return Status(Code::kResourceExhausted,
                    "too many requests from this address at once; try again shortly");
    }
    if (state.waiting.empty()) rotation_.push_back(key);
    state.waiting.push_back(std::move(job));
    ++waiting_;
  }
  // The job may suit either kind of thread, and may turn its key's jobs into a backlog.
  ready_.notify_all();
  return Status::Ok();
}

std::list<std::string>::iterator WorkQueue::NextKey(bool background) {
  return std::find_if(rotation_.begin(), rotation_.end(),
                      [this, background](const std::string& key) {
                        const KeyState& state = keys_.at(key);
                        return state.running < limits_.max_running_per_key &&
                               (state.waiting.size() > 1) == background;
                      });
}

void WorkQueue::Run(bool background) {
  // On Linux a thread's nice value is its own.
  if (background && setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice) != 0) {
    log_(std::string("cannot lower the priority of a background account worker: ") +
         std::strerror(errno));
  }
  for (;;) {
    std::function<void()> job;
    std::string key;
    bool more_of_key = false;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this, background] {
        return (stopping_ && waiting_ == 0) || NextKey(background) != rotation_.end();
      });
      const auto next = NextKey(background);
      if (next == rotation_.end()) return;
      key = std::move(*next);
      rotation_.erase(next);
      KeyState& state = keys_.at(key);
      job = std::move(state.waiting.front());
      state.waiting.pop_front();
      --waiting_;
      ++state.running;
      // The key goes to the back of the turn, behind every other key that waits.
      more_of_key = !state.waiting.empty();
      if (more_of_key) rotation_.push_back(key);
    }
    // A backlog that shrank to one job belongs to the foreground threads now.
    if (more_of_key) ready_.notify_all();
    job();
    {
      std::lock_guard lock(mutex_);
      KeyState& state = keys_.at(key);
      --state.running;
      if (state.running == 0 && state.waiting.empty()) keys_.erase(key);
    }
    // A key that was at its running bound may have a job that can start now, on either kind of
    // thread.
    ready_.notify_all();
  }
}

}  // namespace lyravine::auth
