// Live listeners: their targets with each target's current result, the snapshots that durable
// commits make, and their delivery.
//
// Threads: Add, Remove and Watches may be called from any thread (Remove also from inside a
// callback). Every other method runs on the database's listener thread, which is also the only
// thread that calls callbacks and the only one that reads or changes a target's state, so
// that the registry's lock is only ever held for bookkeeping, never while results are computed.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "docs/database.h"
#include "docs/live_query.h"
#include "store/engine.h"

namespace lyravine::docs {

class ListenerRegistry {
 public:
  struct Subscriber;
  struct Target;

  // A snapshot and the subscribers to call with it, copied when the snapshot was made.
  struct Delivery {
    std::vector<std::shared_ptr<Subscriber>> subscribers;
    std::shared_ptr<const Snapshot> snapshot;
  };

  // The newest commit handed to the listener thread, and the time that snapshots of a state
  // read from storage carry.
  struct Position {
    int64_t version = 0;
    Timestamp read_time;
  };

  ListenerRegistry();
  ~ListenerRegistry();
  ListenerRegistry(const ListenerRegistry&) = delete;
  ListenerRegistry& operator=(const ListenerRegistry&) = delete;

  // Registers a subscriber; it receives nothing until AttachPending attaches it.
  // Resource-exhausted when limits::kMaxListensPerServer listens are registered already.
  // REQUIRES: ValidateListenTarget(target).ok().
  Result<ListenId> Add(const ListenTarget& target, SnapshotCallback callback);

  // Removes a subscriber. When this returns, no callback for it is running or will start,
  // except the one that is calling this on the delivery thread (`on_delivery_thread`).
  void Remove(ListenId id, bool on_delivery_thread);

  // True when `changed` holds a listened document or a document of a collection that a
  // listened query reads, attached or not yet: that commit may make snapshots. Cheap: it looks
  // at paths only.
  bool Watches(const std::vector<ChangedDocument>& changed);

  // True when AttachPending has work: listens to attach or targets to reload. Listener thread
  // only.
  bool HasPending();

  // Reloads the targets still in doubt, then attaches the added subscribers to their targets,
  // loading new targets from a fresh read of `engine`, and answers the snapshots: the first
  // ones of the new subscribers and those of reloaded targets whose result changed. A
  // subscriber whose target cannot be read waits for the next call.
  std::vector<Delivery> AttachPending(store::Engine& engine, Position latest);

  // Updates the targets that one durable commit touches and answers their snapshots, in the
  // order of the commit's documents. A target whose state already reflects this commit (it was
  // read from storage after it) is left alone. A limited query that lost documents only
  // storage can replace is run again on a fresh read of `engine`; its snapshot then reflects
  // that read, whose version may be newer than the commit's.
  std::vector<Delivery> ApplyCommit(const CommittedChanges& commit, store::Engine& engine,
                                    Position latest);

  // Calls every still-listening subscriber of each delivery, in order.
  void Deliver(const std::vector<Delivery>& deliveries);

 private:
  using TargetList = std::vector<std::shared_ptr<Target>>;
  // A target and the snapshot it made, before its subscribers are copied.
  using Made = std::vector<std::pair<std::shared_ptr<Target>, std::shared_ptr<const Snapshot>>>;

  // Listener thread only; they change target state, never registry bookkeeping.
  void UpdateDocumentTarget(const std::shared_ptr<Target>& target, const ChangedDocument& change,
                            const CommittedChanges& commit, Made& made);
  void UpdateQueryTarget(const std::shared_ptr<Target>& target,
                         const std::vector<SharedChange>& changed, const CommittedChanges& commit,
                         store::Engine& engine, Position latest,
                         std::unique_ptr<store::ReadView>& fresh, Made& made);
  // Reloads the targets in stale_; those that fail stay there.
  void ResyncStale(store::Engine& engine, Position latest, Made& made);
  // Reads `target` again from `view` and records a snapshot when its result differs from the
  // one its subscribers last received.
  Status Reload(const std::shared_ptr<Target>& target, store::ReadView& view, Position at,
                Made& made);
  void MarkStale(const std::shared_ptr<Target>& target);
  // Copies the subscribers of each made snapshot's target, under the lock.
  std::vector<Delivery> ToDeliveries(Made& made);

  // REQUIRES: mutex_ held.
  void Detach(const std::shared_ptr<Subscriber>& subscriber);
  void Index(const std::shared_ptr<Target>& target);

  std::mutex mutex_;
  ListenId next_id_ = 1;                                                   // GUARDED_BY(mutex_)
  std::unordered_map<ListenId, std::shared_ptr<Subscriber>> subscribers_;  // GUARDED_BY(mutex_)
  std::vector<std::shared_ptr<Subscriber>> pending_;                       // GUARDED_BY(mutex_)
  std::unordered_map<std::string, std::shared_ptr<Target>> targets_;       // GUARDED_BY(mutex_)
  std::map<ResourcePath, TargetList> by_document_;                         // GUARDED_BY(mutex_)
  std::map<ResourcePath, TargetList> by_collection_;                       // GUARDED_BY(mutex_)
  // Targets whose state must be reloaded from storage before they can follow commits again.
  // Listener thread only.
  TargetList stale_;

  // Held while a callback runs, so that Remove on another thread can wait for it to end.
  std::mutex delivery_mutex_;
};

}  // namespace lyravine::docs
