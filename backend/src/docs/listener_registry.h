// Live listeners: their targets with each target's current result, the snapshots that commits
// make, and their delivery.
//
// Threads: Add and Remove may be called from any thread (Remove also from inside a callback).
// Every other method runs on the database's writer thread, which is also the only thread that
// calls callbacks.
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

  // A snapshot and the subscribers to call with it, copied when the snapshot was released.
  struct Delivery {
    std::vector<std::shared_ptr<Subscriber>> subscribers;
    std::shared_ptr<const Snapshot> snapshot;
  };

  // Where the writer stands: the newest commit and the time snapshots outside commits carry.
  struct Position {
    int64_t version = 0;
    Timestamp read_time;
  };

  ListenerRegistry();
  ~ListenerRegistry();
  ListenerRegistry(const ListenerRegistry&) = delete;
  ListenerRegistry& operator=(const ListenerRegistry&) = delete;

  // Registers a subscriber; it receives nothing until AttachPending attaches it.
  // REQUIRES: ValidateListenTarget(target).ok().
  ListenId Add(const ListenTarget& target, SnapshotCallback callback);

  // Removes a subscriber. When this returns, no callback for it is running or will start,
  // except the one that is calling this on the delivery thread (`on_delivery_thread`).
  void Remove(ListenId id, bool on_delivery_thread);

  // Reloads the targets still in doubt, then attaches the added subscribers to their targets,
  // loading new targets from a fresh read of `engine`, and answers the snapshots: the first
  // ones of the new subscribers and those of reloaded targets whose result changed. A
  // subscriber whose target cannot be read waits for the next call.
  // REQUIRES: no write transaction is open.
  std::vector<Delivery> AttachPending(store::Engine& engine, Position position);

  // Updates the targets that `changed` touches after one logical commit, reading through
  // `view` (the write transaction, showing exactly the state after that commit) when a
  // query needs storage. The snapshots are held until FinishGroup.
  void OnCommit(const std::vector<ChangedDocument>& changed, Position position,
                store::ReadView& view);

  // Ends a group of commits. When the storage transaction `committed`, answers the held
  // snapshots; otherwise drops them. Either way reloads from a fresh read every target whose
  // state is in doubt and answers a snapshot for those whose result differs from the one
  // their subscribers last received. REQUIRES: no write transaction is open.
  std::vector<Delivery> FinishGroup(bool committed, store::Engine& engine, Position position);

  // Calls every still-listening subscriber of each delivery, in order.
  void Deliver(const std::vector<Delivery>& deliveries);

 private:
  using TargetList = std::vector<std::shared_ptr<Target>>;

  // REQUIRES: mutex_ held, for every method below.
  // False when the subscriber must keep waiting.
  bool Attach(const std::shared_ptr<Subscriber>& subscriber, store::Engine& engine,
              Position position, std::vector<Delivery>& deliveries);
  void UpdateDocumentTarget(const std::shared_ptr<Target>& target, const ChangedDocument& change,
                            Position position);
  void UpdateQueryTarget(const std::shared_ptr<Target>& target,
                         const std::vector<const ChangedDocument*>& changed, Position position,
                         store::ReadView& view);
  // Remembers the target's state before the group, once per group.
  void Touch(const std::shared_ptr<Target>& target);
  // Reloads the targets in stale_ that still have subscribers; those that fail stay there.
  void ResyncStale(store::Engine& engine, Position position, std::vector<Delivery>& deliveries);
  void Resync(const std::shared_ptr<Target>& target, store::Engine& engine, Position position,
              std::vector<Delivery>& deliveries);
  void Detach(const std::shared_ptr<Subscriber>& subscriber);

  std::mutex mutex_;
  ListenId next_id_ = 1;
  std::unordered_map<ListenId, std::shared_ptr<Subscriber>> subscribers_;
  std::vector<std::shared_ptr<Subscriber>> pending_;
  std::unordered_map<std::string, std::shared_ptr<Target>> targets_;
  std::map<ResourcePath, TargetList> by_document_;
  std::map<ResourcePath, TargetList> by_collection_;
  // The current group: targets whose state changed or fell in doubt, and the snapshots held
  // back until the storage transaction commits, in commit order.
  TargetList touched_;
  std::vector<std::pair<std::shared_ptr<Target>, std::shared_ptr<const Snapshot>>> held_;
  // Targets whose state must be reloaded from storage before they can follow commits again.
  TargetList stale_;

  // Held while a callback runs, so that Remove on another thread can wait for it to end.
  std::mutex delivery_mutex_;
};

}  // namespace lyravine::docs
