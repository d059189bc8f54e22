// A database for trigger tests that lets other writes in between a trigger's read and its
// commit, so a test can show that the trigger keeps what a concurrent writer changed.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "docs/database.h"

namespace lyravine::docs::testing {

// A database that lets other writes in between a refresh's read and its commit: the first
// commit that writes `path` is preceded by `interloper`.
class InterleavingDatabase : public Database {
 public:
  InterleavingDatabase(Database& inner, ResourcePath path, std::vector<Write> writes)
      : inner_(inner), path_(std::move(path)), interloper_(std::move(writes)) {}

  Result<DocumentRead> Get(const ResourcePath& document) override { return inner_.Get(document); }
  Result<std::vector<DocumentRead>> GetAll(const std::vector<ResourcePath>& documents) override {
    return inner_.GetAll(documents);
  }
  Result<std::vector<Document>> List(const ResourcePath& collection) override {
    return inner_.List(collection);
  }
  Result<std::vector<Document>> RunQuery(const query::Query& query) override {
    return inner_.RunQuery(query);
  }
  Result<int64_t> Count(const query::Query& query) override { return inner_.Count(query); }
  void CommitGuardedAsync(std::vector<Write> writes, CommitGuard guard,
                          std::function<void(Result<CommitResult>)> done) override {
    if (!interloper_.empty() && writes.front().path == path_) {
      interloper_result_ = inner_.Commit(std::exchange(interloper_, {})).status();
    }
    ++commits_;
    inner_.CommitGuardedAsync(std::move(writes), std::move(guard), std::move(done));
  }
  Result<ListenId> Listen(const ListenTarget& target, SnapshotCallback callback) override {
    return inner_.Listen(target, std::move(callback));
  }
  void Unlisten(ListenId id) override { inner_.Unlisten(id); }
  void AddCommitObserver(CommitObserver observer) override {
    inner_.AddCommitObserver(std::move(observer));
  }
  void Shutdown() override { inner_.Shutdown(); }

  Status interloper_result() const { return interloper_result_; }
  int commits() const { return commits_; }

 private:
  Database& inner_;
  ResourcePath path_;
  std::vector<Write> interloper_;
  Status interloper_result_ = Status(Code::kInternal, "the interloper never ran");
  int commits_ = 0;
};

}  // namespace lyravine::docs::testing
