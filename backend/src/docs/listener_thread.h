// The thread that keeps live listeners current. The writer hands it every durable commit, in
// commit order, and goes on with the next group at once; this thread updates the listened
// targets, delivers their snapshots and only then gives the answers that wait for them. So the
// upkeep of many listeners never holds up the commits of others.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "docs/database.h"
#include "docs/listener_registry.h"
#include "store/engine.h"

namespace lyravine::docs {

class ListenerThread {
 public:
  // One durable commit and, when set, the answer to give once its snapshots are delivered.
  struct Handover {
    std::shared_ptr<const CommittedChanges> changes;
    std::function<void()> answer;
  };

  // Starts the thread. `registry`, `engine` and `clock` must outlive Stop.
  ListenerThread(ListenerRegistry& registry, store::Engine& engine, Clock& clock);
  // Stops. Must not run on this thread.
  ~ListenerThread();
  ListenerThread(const ListenerThread&) = delete;
  ListenerThread& operator=(const ListenerThread&) = delete;

  // Queues the commits of one durable group, in commit order, behind those queued before.
  void Push(std::vector<Handover> commits);
  // Has the thread attach the listens added since its last round.
  void Wake();
  // Delivers and answers everything queued, attaches what is pending, then ends the thread.
  // Idempotent; must not run on this thread.
  void Stop();

  // True on this object's thread, where callbacks and the answers it was given run.
  bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();
  // The newest commit handed over, with a read time no earlier than now.
  ListenerRegistry::Position Latest();

  ListenerRegistry& registry_;
  store::Engine& engine_;
  Clock& clock_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Handover> queue_;         // GUARDED_BY(mutex_)
  ListenerRegistry::Position newest_;  // GUARDED_BY(mutex_)
  bool woken_ = false;                 // GUARDED_BY(mutex_)
  bool stopping_ = false;              // GUARDED_BY(mutex_)
  std::thread thread_;
};

}  // namespace lyravine::docs
