// The document database: reads, queries, commits and live listeners over one storage engine.
// This is the façade the HTTP layer and the command line use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/document.h"
#include "core/status.h"
#include "docs/write.h"
#include "query/query.h"
#include "store/engine.h"

namespace lyravine::docs {

// A document read: `document` is empty when the path holds none; `version` is 0 then.
struct DocumentRead {
  ResourcePath path;
  std::optional<Document> document;
  int64_t version = 0;
};

struct CommitResult {
  int64_t version = 0;    // the commit's version; every document it wrote now has it
  Timestamp commit_time;  // the value of every server-timestamp transform of the commit
};

struct DocumentChange {
  enum class Type { kAdded, kModified, kRemoved };
  Type type = Type::kAdded;
  ResourcePath path;
  int old_index = -1;  // position in the previous result, -1 for added
  int new_index = -1;  // position in this result, -1 for removed
};

// What a listener receives: first the whole current state, then one snapshot per commit that
// changes it, in commit order, never for a failed commit.
struct Snapshot {
  int64_t version = 0;  // the commit this snapshot reflects
  Timestamp read_time;
  // Document target: the document, or empty when absent.
  std::optional<Document> document;
  // Query target: the whole ordered, limited result and what changed since the last snapshot
  // (every document is "added" in the first snapshot).
  std::vector<Document> documents;
  std::vector<DocumentChange> changes;
};

struct ListenTarget {
  std::optional<ResourcePath> document;  // exactly one of document and query
  std::optional<query::Query> query;
};

// Called on the database's listener thread; must not block (post the work elsewhere). The
// snapshots a commit makes are delivered before the commit's `done` runs.
using SnapshotCallback = std::function<void(std::shared_ptr<const Snapshot>)>;

using ListenId = uint64_t;

// One document a commit wrote: its state before and after the commit, nullopt when absent.
struct ChangedDocument {
  ResourcePath path;
  std::optional<Document> after;
  std::optional<Document> before;
};

// What commit observers receive: one durable commit and every document it changed, in the
// order first written.
struct CommittedChanges {
  int64_t version = 0;
  Timestamp commit_time;
  std::vector<ChangedDocument> documents;
};

// What a commit guard sees: the commit's writes, the documents they changed (before and after),
// and reads of the store as the commit would leave it.
struct CommitCheck {
  const std::vector<Write>& writes;
  const std::vector<ChangedDocument>& changes;
  std::function<Result<std::optional<Document>>(const ResourcePath&)> read_after;
  // How many documents lie directly in a collection as the commit would leave it, counting no
  // further than `at_most` (a limit needs only to know it is passed).
  std::function<Result<int64_t>(const ResourcePath& collection, int64_t at_most)> count_after;
};

// Decides on the writer thread, after the writes are applied and before they become durable,
// whether a commit may stand; a failed status undoes the commit and becomes its answer. Access
// rules use it so that what they check and what is stored are the same state.
using CommitGuard = std::function<Status(const CommitCheck&)>;

// Called on the database's writer thread after each durable commit, in commit order; must not
// block and must not call Commit (post the work elsewhere).
using CommitObserver = std::function<void(std::shared_ptr<const CommittedChanges>)>;

struct DatabaseOptions {
  std::filesystem::path data_dir;
  Clock* clock = nullptr;  // the system clock when null
};

class Database {
 public:
  virtual ~Database() = default;

  // Opens (creating when missing) the store under options.data_dir.
  static Result<std::unique_ptr<Database>> Open(const DatabaseOptions& options);

  // One document; absent is a normal answer.
  virtual Result<DocumentRead> Get(const ResourcePath& document) = 0;
  // Several documents from one snapshot, in the order asked (transactions read through this).
  virtual Result<std::vector<DocumentRead>> GetAll(const std::vector<ResourcePath>& documents) = 0;
  // A collection's documents in ascending id order.
  virtual Result<std::vector<Document>> List(const ResourcePath& collection) = 0;
  virtual Result<std::vector<Document>> RunQuery(const query::Query& query) = 0;
  virtual Result<int64_t> Count(const query::Query& query) = 0;

  // Applies all writes or none. Completes once the commit is durable or has failed:
  // invalid-argument for malformed writes, more than 500 of them, or a document over the
  // array or index-entry limits (see CheckDocumentLimits); not-found for an update
  // of an absent document or an unmet `exists: true`; already-exists for an unmet
  // `exists: false`; aborted for an unmet version (transactions retry on it);
  // resource-exhausted for a document over 1 MiB; unavailable after Shutdown.
  // `done` runs on the writer thread; for a commit that changed a listened document, or a
  // document of a collection that a listened query reads, it runs on the listener thread once
  // the commit's snapshots are delivered; the refusal after Shutdown runs at once on the
  // calling thread. Neither `done` nor a snapshot callback may call Commit or Shutdown.
  void CommitAsync(std::vector<Write> writes, std::function<void(Result<CommitResult>)> done) {
    CommitGuardedAsync(std::move(writes), nullptr, std::move(done));
  }
  // CommitAsync that lets `guard` (when set) refuse the commit; see CommitGuard. The guard runs
  // on the writer thread and must not block.
  virtual void CommitGuardedAsync(std::vector<Write> writes, CommitGuard guard,
                                  std::function<void(Result<CommitResult>)> done) = 0;
  // CommitAsync, waiting for the answer.
  Result<CommitResult> Commit(std::vector<Write> writes);

  // Starts a listener; `callback` receives the first snapshot before or soon after this
  // returns. Fails on an invalid target (invalid-argument) and when limits::kMaxListensPerServer
  // listeners are open (resource-exhausted).
  virtual Result<ListenId> Listen(const ListenTarget& target, SnapshotCallback callback) = 0;
  // Ends a listener; no callback for it starts after this returns.
  virtual void Unlisten(ListenId id) = 0;

  // Adds an observer of every commit that changes at least one document from now on; it stays
  // until the database is destroyed.
  virtual void AddCommitObserver(CommitObserver observer) = 0;

  // Finishes the commits already accepted, refuses new ones (unavailable) and closes the store.
  virtual void Shutdown() = 0;
};

}  // namespace lyravine::docs
