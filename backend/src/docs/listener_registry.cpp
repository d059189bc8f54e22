/*
 * Groups listeners by target key, so that listeners of the same document or query share one Target
 * whose state moves forward on the listener thread. Add queues a subscriber in pending_.
 * AttachPending later loads or reuses its Target, indexes it by document path or by collection,
 * and makes a first snapshot. ApplyCommit finds the targets a commit touches and advances them:
 * directly for documents, and through LiveQuery::Apply or a fresh query run for queries. Targets
 * that cannot be brought up to date are marked stale and reloaded by the next AttachPending.
 * Deliver runs callbacks under delivery_mutex_, which Remove also takes, so no callback starts
 * after Remove returns.
 */
#include "docs/listener_registry.h"

#include <algorithm>

#include "core/limits.h"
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
  // Set under mutex_ so that AttachPending skips a subscriber removed while its target was
  // loading.
  bool removed = false;              // GUARDED_BY(mutex_)
  // The target this subscriber is listed in; null while pending. Detach clears it.
  std::shared_ptr<Target> attached;  // GUARDED_BY(mutex_)
};

// One listened document or query with everything that follows it.
struct ListenerRegistry::Target {
  std::string key;
  std::optional<ResourcePath> document_path;             // set for a document target
  std::vector<std::shared_ptr<Subscriber>> subscribers;  // GUARDED_BY(mutex_)
  // The state, read and changed on the listener thread only: the document of a document target
  // or the result of a query target, as of commit `version` with time `read_time`.
  std::optional<Document> document;
  std::optional<LiveQuery> query;
  // The commit version the state reflects; Behind compares it with each incoming commit to skip
  // commits already seen.
  int64_t version = 0;
  Timestamp read_time;
  bool stale = false;  // listed in stale_
};

namespace {

using Target = ListenerRegistry::Target;
using Position = ListenerRegistry::Position;

// A query snapshot copies every result document and carries the changes. A document snapshot
// carries only the document and ignores the changes.
std::shared_ptr<const Snapshot> MakeSnapshot(const Target& target,
                                             std::vector<DocumentChange> changes) {
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->version = target.version;
  snapshot->read_time = target.read_time;
  if (target.query) {
    snapshot->documents.reserve(target.query->documents().size());
    for (const std::shared_ptr<const Document>& document : target.query->documents()) {
      snapshot->documents.push_back(*document);
    }
    snapshot->changes = std::move(changes);
  } else {
    snapshot->document = target.document;
  }
  return snapshot;
}

// Compares presence and version only: two absent documents, or two with version 3, count as the
// same, so no snapshot is made.
bool SameDocument(const std::optional<Document>& a, const std::optional<Document>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || a->version == b->version;
}

// A new target read from a fresh snapshot of the store; its state carries that snapshot's
// version.
Result<std::shared_ptr<Target>> LoadTarget(const ListenTarget& spec, std::string key,
                                           store::Engine& engine, Position latest) {
  LV_ASSIGN_OR_RETURN(std::unique_ptr<store::ReadView> view, engine.BeginRead());
  auto target = std::make_shared<Target>();
  target->key = std::move(key);
  // The version comes from the view, but the read time comes from the caller's latest position.
  LV_ASSIGN_OR_RETURN(target->version, view->LastVersion());
  target->read_time = latest.read_time;
  if (spec.document) {
    target->document_path = *spec.document;
    LV_ASSIGN_OR_RETURN(target->document, ReadDocument(*view, *spec.document));
  } else {
    LV_ASSIGN_OR_RETURN(LiveQuery query, LiveQuery::Load(*spec.query, *view));
    target->query.emplace(std::move(query));
  }
  return target;
}

// Document targets are indexed under their own path and query targets under their collection.
const ResourcePath& IndexPath(const Target& target) {
  return target.document_path ? *target.document_path : target.query->query().collection;
}

void Erase(std::vector<std::shared_ptr<Target>>& list, const Target* target) {
  std::erase_if(list, [&](const std::shared_ptr<Target>& t) { return t.get() == target; });
}

// True when `target` has yet to take in the commit `version`.
bool Behind(const Target& target, int64_t version) {
  // A stale target is never behind, so commits skip it until ResyncStale reloads it.
  return !target.stale && target.version < version;
}

}  // namespace

ListenerRegistry::ListenerRegistry() = default;
ListenerRegistry::~ListenerRegistry() = default;

Result<ListenId> ListenerRegistry::Add(const ListenTarget& target, SnapshotCallback callback) {
  auto subscriber = std::make_shared<Subscriber>();
  subscriber->target = target;
  // The key is built before taking the lock; listeners with equal keys will share one target.
  subscriber->key = ListenTargetKey(target);
  subscriber->callback = std::move(callback);
  std::lock_guard lock(mutex_);
  if (subscribers_.size() >= limits::kMaxListensPerServer) {
    return Status(Code::kResourceExhausted, "the server holds at most " +
                                                std::to_string(limits::kMaxListensPerServer) +
                                                " listens; try again later");
  }
  subscriber->id = next_id_++;
  // Ids rise from next_id_, so a removed id is not handed out again.
  subscribers_.emplace(subscriber->id, subscriber);
  pending_.push_back(subscriber);
  return subscriber->id;
}

void ListenerRegistry::Remove(ListenId id, bool on_delivery_thread) {
  std::shared_ptr<Subscriber> subscriber;
  {
    std::lock_guard lock(mutex_);
    auto it = subscribers_.find(id);
    // An unknown or already removed id is ignored.
    if (it == subscribers_.end()) return;
    subscriber = std::move(it->second);
    subscribers_.erase(it);
    subscriber->removed = true;
    // Dropping it from pending_ means it is never attached.
    std::erase(pending_, subscriber);
    Detach(subscriber);
  }
  if (on_delivery_thread) {
    // No other callback can be running on this thread, and the one calling this (if any)
    // already holds delivery_mutex_.
    subscriber->active = false;
    return;
  }
  // Taking delivery_mutex_ waits for any callback running in Deliver to finish, so once this
  // returns no callback for this subscriber can start.
  std::lock_guard lock(delivery_mutex_);
  subscriber->active = false;
}

// Removing the last subscriber also removes the target from targets_ and from its index list, and
// erases that list when it becomes empty.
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

void ListenerRegistry::Index(const std::shared_ptr<Target>& target) {
  targets_.emplace(target->key, target);
  auto& index = target->document_path ? by_document_ : by_collection_;
  index[IndexPath(*target)].push_back(target);
}

bool ListenerRegistry::Watches(const std::vector<ChangedDocument>& changed) {
  std::lock_guard lock(mutex_);
  return std::any_of(changed.begin(), changed.end(), [&](const ChangedDocument& change) {
    // A document's collection is its path's parent.
    const ResourcePath collection = change.path.Parent();
    if (by_document_.contains(change.path) || by_collection_.contains(collection)) return true;
    // A listen not attached yet gets its first snapshot before this commit is answered.
    return std::any_of(pending_.begin(), pending_.end(), [&](const auto& subscriber) {
      const ListenTarget& target = subscriber->target;
      return target.document ? *target.document == change.path
                             : target.query->collection == collection;
    });
  });
}

bool ListenerRegistry::HasPending() {
  std::lock_guard lock(mutex_);
  return !pending_.empty() || !stale_.empty();
}

// Stale targets are reloaded first, then pending subscribers are attached. The snapshots of both
// come back together.
std::vector<ListenerRegistry::Delivery> ListenerRegistry::AttachPending(store::Engine& engine,
                                                                        Position latest) {
  Made made;
  ResyncStale(engine, latest, made);
  std::vector<Delivery> deliveries = ToDeliveries(made);
  std::vector<std::shared_ptr<Subscriber>> pending;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue lets Add keep queueing during the unlocked loads below.
    pending.swap(pending_);
  }
  std::vector<std::shared_ptr<Subscriber>> waiting;
  for (const std::shared_ptr<Subscriber>& subscriber : pending) {
    std::shared_ptr<Target> target;
    {
      std::lock_guard lock(mutex_);
      if (subscriber->removed) continue;
      if (auto it = targets_.find(subscriber->key); it != targets_.end()) target = it->second;
    }
    if (!target) {
      // Read without the lock; only this thread makes targets, so none can appear meanwhile.
      auto loaded = LoadTarget(subscriber->target, subscriber->key, engine, latest);
      // A failed read leaves the subscriber waiting for the next round.
      if (!loaded.ok()) {
        waiting.push_back(subscriber);
        continue;
      }
      target = std::move(loaded).value();
    }
    // A target in doubt cannot give a trustworthy first snapshot until it is reloaded.
    if (target->stale) {
      waiting.push_back(subscriber);
      continue;
    }
    std::lock_guard lock(mutex_);
    if (subscriber->removed) continue;
    // A target found above may have lost its last subscriber since; its state is still current,
    // since only this thread advances it.
    if (!targets_.contains(target->key)) Index(target);
    target->subscribers.push_back(subscriber);
    subscriber->attached = target;
    const std::vector<DocumentChange> all_added =
        target->query ? AllAdded(target->query->documents()) : std::vector<DocumentChange>{};
    // A query's first snapshot lists every current result as added.
    deliveries.push_back({{subscriber}, MakeSnapshot(*target, all_added)});
  }
  if (!waiting.empty()) {
    std::lock_guard lock(mutex_);
    // Waiting subscribers go back to the front, ahead of any added during this round.
    pending_.insert(pending_.begin(), waiting.begin(), waiting.end());
  }
  return deliveries;
}

// Targets are looked up under mutex_ and then updated without it; only this thread changes target
// state.
std::vector<ListenerRegistry::Delivery> ListenerRegistry::ApplyCommit(
    const CommittedChanges& commit, store::Engine& engine, Position latest) {
  std::vector<std::pair<std::shared_ptr<Target>, const ChangedDocument*>> documents;
  std::map<ResourcePath, TargetList> queries;
  {
    std::lock_guard lock(mutex_);
    for (const ChangedDocument& change : commit.documents) {
      if (auto it = by_document_.find(change.path); it != by_document_.end()) {
        for (const std::shared_ptr<Target>& target : it->second) {
          // Points into commit.documents, which outlives this call.
          documents.emplace_back(target, &change);
        }
      }
      ResourcePath collection = change.path.Parent();
      if (auto it = by_collection_.find(collection); it != by_collection_.end()) {
        // try_emplace keeps one copy of each collection's target list, however many of its
        // documents changed.
        queries.try_emplace(std::move(collection), it->second);
      }
    }
  }
  Made made;
  for (const auto& [target, change] : documents) {
    if (Behind(*target, commit.version)) UpdateDocumentTarget(target, *change, commit, made);
  }
  // The changes of each collection with listened queries, each document copied once however
  // many results take it.
  std::map<ResourcePath, std::vector<SharedChange>> changes;
  for (const ChangedDocument& change : commit.documents) {
    ResourcePath collection = change.path.Parent();
    if (!queries.contains(collection)) continue;
    changes[std::move(collection)].push_back(
        {&change.path, change.after ? std::make_shared<const Document>(*change.after) : nullptr});
  }
  // Opened lazily, and only when some query cannot apply the changes incrementally.
  std::unique_ptr<store::ReadView> fresh;
  for (const auto& [collection, targets] : queries) {
    for (const std::shared_ptr<Target>& target : targets) {
      if (!Behind(*target, commit.version)) continue;
      UpdateQueryTarget(target, changes.at(collection), commit, engine, latest, fresh, made);
    }
  }
  return ToDeliveries(made);
}

// The version and time advance even when the document is the same, so the commit counts as taken
// in without a snapshot.
void ListenerRegistry::UpdateDocumentTarget(const std::shared_ptr<Target>& target,
                                            const ChangedDocument& change,
                                            const CommittedChanges& commit, Made& made) {
  const bool same = SameDocument(target->document, change.after);
  target->version = commit.version;
  target->read_time = commit.commit_time;
  if (same) return;
  target->document = change.after;
  made.emplace_back(target, MakeSnapshot(*target, {}));
}

void ListenerRegistry::UpdateQueryTarget(const std::shared_ptr<Target>& target,
                                         const std::vector<SharedChange>& changed,
                                         const CommittedChanges& commit, store::Engine& engine,
                                         Position latest, std::unique_ptr<store::ReadView>& fresh,
                                         Made& made) {
  // Apply gives the previous results when it could update in place; nullopt means the query must
  // run again.
  if (std::optional<SharedDocuments> previous = target->query->Apply(changed)) {
    target->version = commit.version;
    target->read_time = commit.commit_time;
    std::vector<DocumentChange> changes = DiffResults(*previous, target->query->documents());
    if (!changes.empty()) made.emplace_back(target, MakeSnapshot(*target, std::move(changes)));
    return;
  }
  // One fresh read serves every target of this commit that must run its query again. It was
  // taken after the commit became durable, so it shows this commit or a later one.
  if (!fresh) {
    auto view = engine.BeginRead();
    if (!view.ok()) return MarkStale(target);
    fresh = std::move(view).value();
  }
  auto version = fresh->LastVersion();
  if (!version.ok()) return MarkStale(target);
  // If the view is at this commit, the commit's time is used. Otherwise the view is at a later
  // version and takes latest's time; e.g. commit 5 with the view at 7 gives Position{7,
  // latest.read_time}.
  const Position at = *version == commit.version ? Position{commit.version, commit.commit_time}
                                                 : Position{*version, latest.read_time};
  if (!Reload(target, *fresh, at, made).ok()) MarkStale(target);
}

Status ListenerRegistry::Reload(const std::shared_ptr<Target>& target, store::ReadView& view,
                                Position at, Made& made) {
  if (target->document_path) {
    LV_ASSIGN_OR_RETURN(std::optional<Document> document,
                        ReadDocument(view, *target->document_path));
    const bool same = SameDocument(target->document, document);
    target->document = std::move(document);
    target->version = at.version;
    target->read_time = at.read_time;
    if (!same) made.emplace_back(target, MakeSnapshot(*target, {}));
    return Status::Ok();
  }
  LV_ASSIGN_OR_RETURN(std::vector<Document> read, query::RunQuery(view, target->query->query()));
  SharedDocuments documents = Share(std::move(read));
  // Diffs against the old results before Reset replaces them.
  std::vector<DocumentChange> changes = DiffResults(target->query->documents(), documents);
  target->query->Reset(std::move(documents));
  target->version = at.version;
  target->read_time = at.read_time;
  if (!changes.empty()) made.emplace_back(target, MakeSnapshot(*target, std::move(changes)));
  return Status::Ok();
}

void ListenerRegistry::MarkStale(const std::shared_ptr<Target>& target) {
  // Marking twice would list the target twice in stale_.
  if (target->stale) return;
  target->stale = true;
  stale_.push_back(target);
}

void ListenerRegistry::ResyncStale(store::Engine& engine, Position latest, Made& made) {
  if (stale_.empty()) return;
  TargetList stale;
  stale.swap(stale_);
  // One view serves every stale target. If it cannot be opened, each target fails and is marked
  // again.
  auto view = engine.BeginRead();
  auto version = view.ok() ? (*view)->LastVersion() : Result<int64_t>(view.status());
  for (const std::shared_ptr<Target>& target : stale) {
    // Cleared first so that MarkStale below can list the target again.
    target->stale = false;
    {
      std::lock_guard lock(mutex_);
      if (target->subscribers.empty()) continue;  // nobody listens to it any more
    }
    const Status status = version.ok()
                              ? Reload(target, **view, Position{*version, latest.read_time}, made)
                              : version.status();
    // Still in doubt: the next round tries again.
    if (!status.ok()) MarkStale(target);
  }
}

// Each snapshot goes to the subscribers listed at this moment; a subscriber attached later gets
// its own first snapshot instead.
std::vector<ListenerRegistry::Delivery> ListenerRegistry::ToDeliveries(Made& made) {
  std::vector<Delivery> deliveries;
  deliveries.reserve(made.size());
  std::lock_guard lock(mutex_);
  for (auto& [target, snapshot] : made) {
    deliveries.push_back({target->subscribers, std::move(snapshot)});
  }
  return deliveries;
}

void ListenerRegistry::Deliver(const std::vector<Delivery>& deliveries) {
  for (const Delivery& delivery : deliveries) {
    for (const std::shared_ptr<Subscriber>& subscriber : delivery.subscribers) {
      // The lock is taken per callback, so Remove from another thread can get in between two
      // callbacks.
      std::lock_guard lock(delivery_mutex_);
      if (subscriber->active) subscriber->callback(delivery.snapshot);
    }
  }
}

}  // namespace lyravine::docs
