// The one write transaction of the SQLite engine, on the engine's writing connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "store/engine.h"
#include "store/sqlite/connection.h"
#include "store/sqlite/reads.h"

namespace lyravine::store::sqlite {

// The writing connection and whether a transaction holds it. Shared by the engine and its
// open transaction, so that either may go first.
struct WriterState {
  std::unique_ptr<Connection> connection;
  std::atomic<bool> busy{false};
};

class SqliteWriteTransaction final : public WriteTransaction {
 public:
  // Starts BEGIN IMMEDIATE on the writing connection; failed-precondition while another
  // transaction is open.
  static Result<std::unique_ptr<WriteTransaction>> Begin(std::shared_ptr<WriterState> writer);

  ~SqliteWriteTransaction() override;

  Result<std::optional<StoredDocument>> Get(const ResourcePath& document) override;
  Status ScanCollection(const ResourcePath& collection, const IdRange& range,
                        ScanDirection direction, const DocumentVisitor& visit) override;
  Status ScanIndex(const ResourcePath& collection, std::string_view field, IndexKind kind,
                   const KeyRange& range, ScanDirection direction,
                   const IndexVisitor& visit) override;
  Result<int64_t> LastVersion() override;

  Status Put(const StoredDocument& document, std::span<const IndexEntry> removed,
             std::span<const IndexEntry> added) override;
  Status Delete(const ResourcePath& document, std::span<const IndexEntry> removed) override;
  Status SetLastVersion(int64_t version) override;

  Status BeginSavepoint() override;
  Status ReleaseSavepoint() override;
  Status RollbackToSavepoint() override;

  Status Commit() override;
  void Rollback() override;

 private:
  explicit SqliteWriteTransaction(std::shared_ptr<WriterState> writer)
      : writer_(std::move(writer)), reads_(*writer_->connection, pending_ids_) {}

  Connection& connection() { return *writer_->connection; }
  Status CheckOpen() const;
  Result<int64_t> EnsureCollection(const ResourcePath& collection);
  Status RemoveEntries(int64_t collection_id, std::string_view doc_id,
                       std::span<const IndexEntry> removed);

  std::shared_ptr<WriterState> writer_;
  // Collection ids seen or made in this transaction; they become committed knowledge only when
  // the transaction commits, as a rollback may take their rows away.
  std::unordered_map<std::string, int64_t> pending_ids_;
  Reads reads_;
  bool open_ = true;
  int savepoints_ = 0;
};

}  // namespace lyravine::store::sqlite
