#include "docs/listener_registry.h"

#include <algorithm>

#include "docs/document_reads.h"
#include "docs/listen_target.h"
#include "query/executor.h"

namespace lyravine::docs {

struct ListenerRegistry::Subscriber {
  ListenId id = 0;
  ListenTarget target;
  std::string key;
  SnapshotCallback callback;
  // Cleared by Remove; a callback starts only while it is set.
  std::atomic<bool> active{true};
  std::shared_ptr<Target> attached;  // GUARDED_BY(mutex_)
};

// One listened document or query with everything that follows it. GUARDED_BY(mutex_).
struct ListenerRegistry::Target {
  std::string key;
  std::optional<ResourcePath> document_path;  // set for a document target
  std::optional<Document> document;           // a document target's state
  std::optional<LiveQuery> query;             // a query target's state
  std::vector<std::shared_ptr<Subscriber>> subscribers;
  // The state before the current group, kept from its first change so that a failed storage
  // commit can return to what the subscribers last received.
  bool touched = false;
  std::optional<Document> document_before;
  std::vector<Document> documents_before;
  bool stale = false;  // listed in stale_
};

namespace {

using Target = ListenerRegistry::Target;

std::shared_ptr<const Snapshot> MakeSnapshot(const Target& target,
                                             ListenerRegistry::Position position,
                                             std::vector<DocumentChange> changes) {
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->version = position.version;
  snapshot->read_time = position.read_time;
  if (target.query) {
    snapshot->documents = target.query->documents();
    snapshot->changes = std::move(changes);
  } else {
    snapshot->document = target.document;
  }
  return snapshot;
}

bool SameDocument(const std::optional<Document>& a, const std::optional<Document>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || a->version == b->version;
}

Result<std::shared_ptr<Target>> LoadTarget(const ListenTarget& spec, std::string key,
                                           store::Engine& engine) {
  LV_ASSIGN_OR_RETURN(std::unique_ptr<store::ReadView> view, engine.BeginRead());
  auto target = std::make_shared<Target>();
  target->key = std::move(key);
  if (spec.document) {
    target->document_path = *spec.document;
    LV_ASSIGN_OR_RETURN(target->document, ReadDocument(*view, *spec.document));
  } else {
    LV_ASSIGN_OR_RETURN(LiveQuery query, LiveQuery::Load(*spec.query, *view));
    target->query.emplace(std::move(query));
  }
  return target;
}

const ResourcePath& IndexPath(const Target& target) {
  return target.document_path ? *target.document_path : target.query->query().collection;
}

void Erase(std::vector<std::shared_ptr<Target>>& list, const Target* target) {
  std::erase_if(list, [&](const std::shared_ptr<Target>& t) { return t.get() == target; });
}

}  // namespace

ListenerRegistry::ListenerRegistry() = default;
ListenerRegistry::~ListenerRegistry() = default;

ListenId ListenerRegistry::Add(const ListenTarget& target, SnapshotCallback callback) {
  auto subscriber = std::make_shared<Subscriber>();
  subscriber->target = target;
  subscriber->key = ListenTargetKey(target);
  subscriber->callback = std::move(callback);
  std::lock_guard lock(mutex_);
  subscriber->id = next_id_++;
  subscribers_.emplace(subscriber->id, subscriber);
  pending_.push_back(subscriber);
  return subscriber->id;
}

void ListenerRegistry::Remove(ListenId id, bool on_delivery_thread) {
  std::shared_ptr<Subscriber> subscriber;
  {
    std::lock_guard lock(mutex_);
    auto it = subscribers_.find(id);
    if (it == subscribers_.end()) return;
    subscriber = std::move(it->second);
    subscribers_.erase(it);
    std::erase(pending_, subscriber);
    Detach(subscriber);
  }
  if (on_delivery_thread) {
    // No other callback can be running on this thread, and the one calling this (if any)
    // already holds delivery_mutex_.
    subscriber->active = false;
    return;
  }
  std::lock_guard lock(delivery_mutex_);
  subscriber->active = false;
}

void ListenerRegistry::Detach(const std::shared_ptr<Subscriber>& subscriber) {
  const std::shared_ptr<Target> target = std::move(subscriber->attached);
  if (!target) return;
  std::erase(target->subscribers, subscriber);
  if (!target->subscribers.empty()) return;
  targets_.erase(target->key);
  auto& index = target->document_path ? by_document_ : by_collection_;
  auto it = index.find(IndexPath(*target));
  Erase(it->second, target.get());
  if (it->second.empty()) index.erase(it);
}

std::vector<ListenerRegistry::Delivery> ListenerRegistry::AttachPending(store::Engine& engine,
                                                                        Position position) {
  std::lock_guard lock(mutex_);
  std::vector<Delivery> deliveries;
  ResyncStale(engine, position, deliveries);
  std::vector<std::shared_ptr<Subscriber>> waiting;
  for (const std::shared_ptr<Subscriber>& subscriber : pending_) {
    if (!Attach(subscriber, engine, position, deliveries)) waiting.push_back(subscriber);
  }
  pending_ = std::move(waiting);
  return deliveries;
}

bool ListenerRegistry::Attach(const std::shared_ptr<Subscriber>& subscriber, store::Engine& engine,
                              Position position, std::vector<Delivery>& deliveries) {
  std::shared_ptr<Target> target;
  if (auto it = targets_.find(subscriber->key); it != targets_.end()) {
    target = it->second;
  } else {
    auto loaded = LoadTarget(subscriber->target, subscriber->key, engine);
    // A failed read leaves the subscriber waiting for the writer's next round.
    if (!loaded.ok()) return false;
    target = std::move(loaded).value();
    targets_.emplace(target->key, target);
    auto& index = target->document_path ? by_document_ : by_collection_;
    index[IndexPath(*target)].push_back(target);
  }
  // A target in doubt cannot give a trustworthy first snapshot until it is reloaded.
  if (target->stale) return false;
  target->subscribers.push_back(subscriber);
  subscriber->attached = target;
  const std::vector<DocumentChange> all_added =
      target->query ? AllAdded(target->query->documents()) : std::vector<DocumentChange>{};
  deliveries.push_back({{subscriber}, MakeSnapshot(*target, position, all_added)});
  return true;
}

void ListenerRegistry::OnCommit(const std::vector<ChangedDocument>& changed, Position position,
                                store::ReadView& view) {
  std::lock_guard lock(mutex_);
  std::map<ResourcePath, std::vector<const ChangedDocument*>> by_collection;
  for (const ChangedDocument& change : changed) {
    if (auto it = by_document_.find(change.path); it != by_document_.end()) {
      for (const std::shared_ptr<Target>& target : it->second) {
        UpdateDocumentTarget(target, change, position);
      }
    }
    ResourcePath collection = change.path.Parent();
    if (by_collection_.contains(collection)) {
      by_collection[std::move(collection)].push_back(&change);
    }
  }
  for (const auto& [collection, documents] : by_collection) {
    for (const std::shared_ptr<Target>& target : by_collection_.at(collection)) {
      UpdateQueryTarget(target, documents, position, view);
    }
  }
}

void ListenerRegistry::UpdateDocumentTarget(const std::shared_ptr<Target>& target,
                                            const ChangedDocument& change, Position position) {
  if (target->stale || SameDocument(target->document, change.after)) return;
  Touch(target);
  target->document = change.after;
  held_.emplace_back(target, MakeSnapshot(*target, position, {}));
}

void ListenerRegistry::UpdateQueryTarget(const std::shared_ptr<Target>& target,
                                         const std::vector<const ChangedDocument*>& changed,
                                         Position position, store::ReadView& view) {
  if (target->stale) return;
  Result<std::vector<Document>> previous = target->query->Apply(changed, view);
  if (!previous.ok()) {
    // The result is unchanged but now behind; FinishGroup reloads it from storage.
    Touch(target);
    target->stale = true;
    stale_.push_back(target);
    return;
  }
  std::vector<DocumentChange> changes = DiffResults(*previous, target->query->documents());
  if (changes.empty()) return;
  if (!target->touched) {
    target->touched = true;
    target->documents_before = std::move(previous).value();
    touched_.push_back(target);
  }
  held_.emplace_back(target, MakeSnapshot(*target, position, std::move(changes)));
}

void ListenerRegistry::Touch(const std::shared_ptr<Target>& target) {
  if (target->touched) return;
  target->touched = true;
  target->document_before = target->document;
  if (target->query) target->documents_before = target->query->documents();
  touched_.push_back(target);
}

std::vector<ListenerRegistry::Delivery> ListenerRegistry::FinishGroup(bool committed,
                                                                      store::Engine& engine,
                                                                      Position position) {
  std::lock_guard lock(mutex_);
  std::vector<Delivery> deliveries;
  for (const std::shared_ptr<Target>& target : touched_) {
    if (!committed) {
      // Back to what the subscribers last received; the reload below confirms it.
      target->document = std::move(target->document_before);
      if (target->query) target->query->Reset(std::move(target->documents_before));
      if (!target->stale) {
        target->stale = true;
        stale_.push_back(target);
      }
    }
    target->touched = false;
    target->document_before.reset();
    target->documents_before.clear();
  }
  if (committed) {
    for (auto& [target, snapshot] : held_) {
      deliveries.push_back({target->subscribers, std::move(snapshot)});
    }
  }
  touched_.clear();
  held_.clear();
  ResyncStale(engine, position, deliveries);
  return deliveries;
}

void ListenerRegistry::ResyncStale(store::Engine& engine, Position position,
                                   std::vector<Delivery>& deliveries) {
  TargetList stale;
  stale.swap(stale_);
  for (const std::shared_ptr<Target>& target : stale) {
    Resync(target, engine, position, deliveries);
  }
}

void ListenerRegistry::Resync(const std::shared_ptr<Target>& target, store::Engine& engine,
                              Position position, std::vector<Delivery>& deliveries) {
  if (target->subscribers.empty()) return;  // nobody listens to it any more
  Status status = [&]() -> Status {
    LV_ASSIGN_OR_RETURN(std::unique_ptr<store::ReadView> view, engine.BeginRead());
    if (target->document_path) {
      LV_ASSIGN_OR_RETURN(std::optional<Document> document,
                          ReadDocument(*view, *target->document_path));
      const bool same = SameDocument(target->document, document);
      target->document = std::move(document);
      if (!same) deliveries.push_back({target->subscribers, MakeSnapshot(*target, position, {})});
      return Status::Ok();
    }
    LV_ASSIGN_OR_RETURN(std::vector<Document> documents,
                        query::RunQuery(*view, target->query->query()));
    std::vector<DocumentChange> changes = DiffResults(target->query->documents(), documents);
    target->query->Reset(std::move(documents));
    if (!changes.empty()) {
      deliveries.push_back(
          {target->subscribers, MakeSnapshot(*target, position, std::move(changes))});
    }
    return Status::Ok();
  }();
  target->stale = !status.ok();
  // Still in doubt: the next group tries again.
  if (target->stale) stale_.push_back(target);
}

void ListenerRegistry::Deliver(const std::vector<Delivery>& deliveries) {
  for (const Delivery& delivery : deliveries) {
    for (const std::shared_ptr<Subscriber>& subscriber : delivery.subscribers) {
      std::lock_guard lock(delivery_mutex_);
      if (subscriber->active) subscriber->callback(delivery.snapshot);
    }
  }
}

}  // namespace lyravine::docs
