#include "docs/listener_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "core/limits.h"

namespace lyravine::docs {

ListenerThread::ListenerThread(ListenerRegistry& registry, store::Engine& engine, Clock& clock)
    : registry_(registry), engine_(engine), clock_(clock) {
  thread_ = std::thread([this] { Run(); });
}

ListenerThread::~ListenerThread() { Stop(); }

void ListenerThread::Push(std::vector<Handover> commits) {
  if (commits.empty()) return;
  std::lock_guard lock(mutex_);
  for (Handover& commit : commits) {
    newest_ = {commit.changes->version, commit.changes->commit_time};
    queue_.push_back(std::move(commit));
  }
  cv_.notify_one();
}

void ListenerThread::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  cv_.notify_one();
}

void ListenerThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_one();
  if (thread_.joinable()) thread_.join();
}

ListenerRegistry::Position ListenerThread::Latest() {
  std::lock_guard lock(mutex_);
  return {newest_.version, Timestamp{std::max(clock_.Now().micros, newest_.read_time.micros)}};
}

void ListenerThread::Run() {
  // When the fan-out of a busy collection competes with commits and requests, it waits for
  // them. Best effort: where it is not allowed, the thread keeps the process's priority.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), limits::kSnapshotThreadNiceness);
  while (true) {
    std::deque<Handover> commits;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return !queue_.empty() || woken_ || stopping_; });
      if (queue_.empty() && !woken_) return;  // stopping, and nothing is left
      commits.swap(queue_);
      woken_ = false;
    }
    for (const Handover& commit : commits) {
      // A listen added before this commit was answered sees its first snapshot first; it is
      // read after the commit became durable, so the commit itself leaves it alone.
      if (registry_.HasPending()) registry_.Deliver(registry_.AttachPending(engine_, Latest()));
      registry_.Deliver(registry_.ApplyCommit(*commit.changes, engine_, Latest()));
      if (commit.answer) commit.answer();
    }
    registry_.Deliver(registry_.AttachPending(engine_, Latest()));
  }
}

}  // namespace lyravine::docs
