// The Database over one storage engine: reads on the caller's thread, commits on one writer
// thread that commits queued work in groups, listener updates on a thread of their own that
// takes over each durable group.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "docs/database.h"
#include "docs/listener_registry.h"
#include "docs/listener_thread.h"
#include "store/engine.h"

namespace lyravine::docs {

class DatabaseImpl final : public Database {
 public:
  // Starts the writer thread. `last_version` is the newest commit in `engine`; `clock` must
  // outlive this object.
  DatabaseImpl(std::unique_ptr<store::Engine> engine, Clock& clock, int64_t last_version);
  // Shuts down. Must not run on the writer thread (inside a callback or `done`).
  ~DatabaseImpl() override;

  Result<DocumentRead> Get(const ResourcePath& document) override;
  Result<std::vector<DocumentRead>> GetAll(const std::vector<ResourcePath>& documents) override;
  Result<std::vector<Document>> List(const ResourcePath& collection) override;
  Result<std::vector<Document>> RunQuery(const query::Query& query) override;
  Result<int64_t> Count(const query::Query& query) override;

  void CommitGuardedAsync(std::vector<Write> writes, CommitGuard guard,
                          std::function<void(Result<CommitResult>)> done) override;

  Result<ListenId> Listen(const ListenTarget& target, SnapshotCallback callback) override;
  void Unlisten(ListenId id) override;
  void AddCommitObserver(CommitObserver observer) override;

  // Must not run on the writer thread.
  void Shutdown() override;

 private:
  struct PendingCommit {
    std::vector<Write> writes;
    CommitGuard guard;
    std::function<void(Result<CommitResult>)> done;
  };

  // Runs `read` on a fresh snapshot of the store; unavailable after Shutdown.
  template <typename T>
  Result<T> Read(const std::function<Result<T>(store::ReadView&)>& read);

  // Writer thread only, below.
  void WriterLoop();
  void RunGroup(std::vector<PendingCommit>& commits);
  // Runs one logical commit inside its own savepoint of `txn`; `changes` receives what it
  // changed, when anything. A failure of the transaction itself, which dooms the whole group,
  // goes to `broken`.
  Result<CommitResult> RunCommit(store::WriteTransaction& txn, const PendingCommit& commit,
                                 std::shared_ptr<const CommittedChanges>& changes, Status& broken);
  // The clock's time, forced past the previous commit's so that commit times only grow.
  Timestamp NextCommitTime();
  // Hands the changes of a durable group to the observers, in commit order.
  void NotifyObservers(const std::vector<std::shared_ptr<const CommittedChanges>>& changes);
  // Answers the commits of a group. After a durable group, every change goes to the listener
  // thread, and the commits that may make snapshots are answered there, after them.
  void Answer(std::vector<PendingCommit>& commits, std::vector<Result<CommitResult>>& results,
              const std::vector<std::shared_ptr<const CommittedChanges>>& changes);

  Clock& clock_;
  ListenerRegistry listeners_;

  // Readers share the engine; Shutdown takes it exclusively to close it.
  std::shared_mutex engine_mutex_;
  std::unique_ptr<store::Engine> engine_;
  // Declared after the engine and the registry it uses, so that it stops before they go.
  ListenerThread listener_thread_;

  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::vector<PendingCommit> queue_;  // GUARDED_BY(queue_mutex_)
  bool accepting_ = true;             // GUARDED_BY(queue_mutex_)

  // Replaced, never changed, when an observer is added: NotifyObservers takes the current list
  // under the mutex and calls it after, so an observer may add another and never holds up
  // AddCommitObserver.
  std::mutex observers_mutex_;
  std::shared_ptr<const std::vector<CommitObserver>> observers_ =
      std::make_shared<const std::vector<CommitObserver>>();  // GUARDED_BY(observers_mutex_)

  std::mutex shutdown_mutex_;  // makes concurrent Shutdown calls wait for the first one
  std::thread writer_;

  // Owned by the writer thread.
  int64_t last_version_;
  Timestamp last_commit_time_;
};

}  // namespace lyravine::docs
