/*
 * Implements the database with reads on the caller's thread under a shared engine lock, and
 * commits queued under queue_mutex_ and drained by one writer thread. WriterLoop takes the whole
 * queue as a group; RunGroup runs each commit in its own savepoint of one storage transaction,
 * then records the last version and commits once. Observers then get each commit's changes. Answer
 * hands the changes to the listener thread and answers each commit, deferring that answer to the
 * listener thread when a listener watches a changed path. Shutdown stops accepting, drains the
 * writer, stops the listener thread, then drops the engine.
 */
#include "docs/database_impl.h"

#include <algorithm>

#include "docs/apply_write.h"
#include "docs/commit_writes.h"
#include "docs/document_reads.h"
#include "docs/listen_target.h"
#include "query/executor.h"

namespace lyravine::docs {
namespace {

Status ShutDownError() { return {Code::kUnavailable, "the database is shut down"}; }

Result<DocumentRead> ReadOne(store::ReadView& view, const ResourcePath& path) {
  LV_ASSIGN_OR_RETURN(std::optional<Document> document, ReadDocument(view, path));
  const int64_t version = document ? document->version : 0;
  return DocumentRead{path, std::move(document), version};
}

Status CheckDocumentPath(const ResourcePath& path) {
  if (path.is_document()) return Status::Ok();
  return InvalidArgument("\"" + path.ToString() + "\" is not a document path");
}

}  // namespace

DatabaseImpl::DatabaseImpl(std::unique_ptr<store::Engine> engine, Clock& clock,
                           int64_t last_version)
    : clock_(clock),
      engine_(std::move(engine)),
      listener_thread_(listeners_, *engine_, clock_),
      last_version_(last_version) {
  // Started in the body, after every member, last_version_ included, is initialized.
  writer_ = std::thread([this] { WriterLoop(); });
}

DatabaseImpl::~DatabaseImpl() { Shutdown(); }

template <typename T>
Result<T> DatabaseImpl::Read(const std::function<Result<T>(store::ReadView&)>& read) {
  // Held for the whole read, so Shutdown's engine reset waits for reads in progress.
  std::shared_lock lock(engine_mutex_);
  if (!engine_) return ShutDownError();
  LV_ASSIGN_OR_RETURN(std::unique_ptr<store::ReadView> view, engine_->BeginRead());
  return read(*view);
}

Result<DocumentRead> DatabaseImpl::Get(const ResourcePath& document) {
  LV_RETURN_IF_ERROR(CheckDocumentPath(document));
  return Read<DocumentRead>([&](store::ReadView& view) { return ReadOne(view, document); });
}

Result<std::vector<DocumentRead>> DatabaseImpl::GetAll(const std::vector<ResourcePath>& documents) {
  // Every path is checked before a view opens, so one bad path fails the call without reading.
  for (const ResourcePath& path : documents) LV_RETURN_IF_ERROR(CheckDocumentPath(path));
  return Read<std::vector<DocumentRead>>(
      [&](store::ReadView& view) -> Result<std::vector<DocumentRead>> {
        std::vector<DocumentRead> reads;
        reads.reserve(documents.size());
        for (const ResourcePath& path : documents) {
          LV_ASSIGN_OR_RETURN(DocumentRead read, ReadOne(view, path));
          reads.push_back(std::move(read));
        }
        return reads;
      });
}

Result<std::vector<Document>> DatabaseImpl::List(const ResourcePath& collection) {
  if (!collection.is_collection()) {
    return InvalidArgument("\"" + collection.ToString() + "\" is not a collection path");
  }
  return Read<std::vector<Document>>(
      [&](store::ReadView& view) { return query::ListCollection(view, collection); });
}

Result<std::vector<Document>> DatabaseImpl::RunQuery(const query::Query& query) {
  LV_RETURN_IF_ERROR(query::ValidateQuery(query));
  return Read<std::vector<Document>>(
      [&](store::ReadView& view) { return query::RunQuery(view, query); });
}

Result<int64_t> DatabaseImpl::Count(const query::Query& query) {
  LV_RETURN_IF_ERROR(query::ValidateQuery(query));
  return Read<int64_t>([&](store::ReadView& view) { return query::CountQuery(view, query); });
}

void DatabaseImpl::CommitGuardedAsync(std::vector<Write> writes, CommitGuard guard,
                                      std::function<void(Result<CommitResult>)> done) {
  {
    std::lock_guard lock(queue_mutex_);
    // Checked and pushed under the same mutex Shutdown uses to clear it, so each queued commit is
    // one the writer still drains.
    if (accepting_) {
      queue_.push_back({std::move(writes), std::move(guard), std::move(done)});
      queue_cv_.notify_one();
      return;
    }
  }
  // The writer is gone or going, so the refusal is answered here.
  done(ShutDownError());
}

Result<ListenId> DatabaseImpl::Listen(const ListenTarget& target, SnapshotCallback callback) {
  LV_RETURN_IF_ERROR(ValidateListenTarget(target));
  std::lock_guard lock(queue_mutex_);
  if (!accepting_) return ShutDownError();
  // The listener thread attaches it between two commits it takes over, so that its first
  // snapshot and the commits after it line up exactly.
  LV_ASSIGN_OR_RETURN(const ListenId id, listeners_.Add(target, std::move(callback)));
  listener_thread_.Wake();
  return id;
}

void DatabaseImpl::Unlisten(ListenId id) { listeners_.Remove(id, listener_thread_.OnThisThread()); }

void DatabaseImpl::AddCommitObserver(CommitObserver observer) {
  std::lock_guard lock(observers_mutex_);
  // Copy, append and swap: a list handed to NotifyObservers is never changed under it.
  auto observers = std::make_shared<std::vector<CommitObserver>>(*observers_);
  observers->push_back(std::move(observer));
  observers_ = std::move(observers);
}

void DatabaseImpl::NotifyObservers(
    const std::vector<std::shared_ptr<const CommittedChanges>>& changes) {
  std::shared_ptr<const std::vector<CommitObserver>> observers;
  {
    std::lock_guard lock(observers_mutex_);
    observers = observers_;
  }
  for (const std::shared_ptr<const CommittedChanges>& commit : changes) {
    // Null entries are commits that failed or changed nothing.
    if (!commit) continue;
    for (const CommitObserver& observer : *observers) observer(commit);
  }
}

void DatabaseImpl::Shutdown() {
  std::lock_guard shutdown_lock(shutdown_mutex_);
  // A later call finds the writer already joined and returns.
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(queue_mutex_);
    accepting_ = false;
  }
  queue_cv_.notify_one();
  // The writer is joined first so no handover arrives after the listener thread stops, and that
  // thread stops before the engine it reads is reset.
  writer_.join();
  listener_thread_.Stop();
  std::unique_lock engine_lock(engine_mutex_);
  engine_.reset();
}

void DatabaseImpl::WriterLoop() {
  while (true) {
    std::vector<PendingCommit> commits;
    {
      std::unique_lock lock(queue_mutex_);
      // On shutdown the writer still runs whatever is queued and returns only once the queue is
      // empty.
      queue_cv_.wait(lock, [&] { return !queue_.empty() || !accepting_; });
      if (queue_.empty()) return;  // shut down, and nothing is left
      commits.swap(queue_);
    }
    RunGroup(commits);
  }
}

void DatabaseImpl::RunGroup(std::vector<PendingCommit>& commits) {
  // Saved so a failed group can put the writer's counters back.
  const int64_t start_version = last_version_;
  const Timestamp start_time = last_commit_time_;
  std::vector<Result<CommitResult>> results;
  results.reserve(commits.size());
  std::vector<std::shared_ptr<const CommittedChanges>> changes(commits.size());
  Status broken;
  auto txn = engine_->BeginWrite();
  if (!txn.ok()) {
    broken = txn.status();
  } else {
    // Stops at the first transaction failure; `results` is then shorter than `commits`.
    for (std::size_t i = 0; i < commits.size() && broken.ok(); ++i) {
      results.push_back(RunCommit(**txn, commits[i], changes[i], broken));
    }
    // The transaction is committed only when some commit stood, with the group's last version
    // stored in it; a group of only failed commits is rolled back.
    if (broken.ok() && last_version_ != start_version) {
      broken = (*txn)->SetLastVersion(last_version_);
      if (broken.ok()) broken = (*txn)->Commit();
    }
    if (!broken.ok() || last_version_ == start_version) (*txn)->Rollback();
  }
  if (!broken.ok()) {
    // Nothing of the group was written: every commit that got this far fails with it.
    last_version_ = start_version;
    last_commit_time_ = start_time;
    const Status failure(Code::kUnavailable, "the commit was not saved: " + broken.message());
    for (Result<CommitResult>& result : results) {
      // Example: A stood, B broke the transaction, C never ran: A gets this failure, B keeps its
      // own status, and C gets the failure via resize below.
      if (result.ok()) result = failure;
    }
    results.resize(commits.size(), failure);
    // Nothing of it is stored, so nobody hears of it.
    changes.assign(commits.size(), nullptr);
  }
  // Observers hear of a group before any of its commits is answered.
  NotifyObservers(changes);
  Answer(commits, results, changes);
}

void DatabaseImpl::Answer(std::vector<PendingCommit>& commits,
                          std::vector<Result<CommitResult>>& results,
                          const std::vector<std::shared_ptr<const CommittedChanges>>& changes) {
  std::vector<ListenerThread::Handover> handovers;
  std::vector<bool> answered_there(commits.size(), false);
  for (std::size_t i = 0; i < commits.size(); ++i) {
    if (!changes[i]) continue;
    // Only a commit that may make snapshots waits for them; the path check is cheap, and the
    // snapshots themselves are worked out on the listener thread.
    std::function<void()> answer;
    if (listeners_.Watches(changes[i]->documents)) {
      answered_there[i] = true;
      // `done` and the result move into the closure, which is why answered_there makes the loop
      // below skip this commit.
      answer = [done = std::move(commits[i].done), result = std::move(results[i])]() mutable {
        done(std::move(result));
      };
    }
    handovers.push_back({changes[i], std::move(answer)});
  }
  listener_thread_.Push(std::move(handovers));
  for (std::size_t i = 0; i < commits.size(); ++i) {
    // Failed, unchanged and unwatched commits are answered here on the writer thread, after the
    // handover.
    if (!answered_there[i]) commits[i].done(std::move(results[i]));
  }
}

Result<CommitResult> DatabaseImpl::RunCommit(store::WriteTransaction& txn,
                                             const PendingCommit& commit,
                                             std::shared_ptr<const CommittedChanges>& changes,
                                             Status& broken) {
  const std::vector<Write>& writes = commit.writes;
  // A malformed commit fails before any savepoint, leaving `broken` ok and the group going.
  LV_RETURN_IF_ERROR(ValidateWrites(writes));
  // Version and time are recorded in last_version_ and last_commit_time_ only once the commit
  // stands, so a failed commit's version is reused by the next.
  const int64_t version = last_version_ + 1;
  const Timestamp commit_time = NextCommitTime();
  broken = txn.BeginSavepoint();
  if (!broken.ok()) return broken;
  Result<std::vector<ChangedDocument>> changed = WriteCommit(txn, writes, version, commit_time);
  if (changed.ok() && commit.guard) {
    // The guard reads through `txn` inside the savepoint, so it sees the commit's own writes.
    const Status allowed = commit.guard(CommitCheck{
        writes, *changed, [&txn](const ResourcePath& path) { return ReadDocument(txn, path); },
        [&txn](const ResourcePath& collection, int64_t at_most) {
          return CountDocuments(txn, collection, at_most);
        }});
    // A refusal is treated like a failed write: the savepoint is rolled back.
    if (!allowed.ok()) changed = allowed;
  }
  broken = changed.ok() ? txn.ReleaseSavepoint() : txn.RollbackToSavepoint();
  if (!broken.ok()) return broken;
  if (!changed.ok()) return changed.status();
  last_version_ = version;
  last_commit_time_ = commit_time;
  // A commit that only verifies, or deletes absent documents, still takes a version but yields no
  // changes.
  if (!changed->empty()) {
    changes = std::make_shared<const CommittedChanges>(
        CommittedChanges{version, commit_time, std::move(changed).value()});
  }
  return CommitResult{version, commit_time};
}

Timestamp DatabaseImpl::NextCommitTime() {
  // Example: a clock at 1000 with the last commit at 1000 gives 1001; if the clock then falls back
  // to 900, the next commit gets 1002.
  return Timestamp{std::max(clock_.Now().micros, last_commit_time_.micros + 1)};
}

}  // namespace lyravine::docs
