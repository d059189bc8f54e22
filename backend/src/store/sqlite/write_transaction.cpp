/*
 * Implements the engine's single write transaction over SQLite. Begin claims the shared writer
 * through its busy flag and opens BEGIN IMMEDIATE, and reads are passed to a Reads object built
 * over pending_ids_. Put and Delete write document rows, then apply the index entries the caller
 * lists as removed and added. Collection ids gathered in pending_ids_ join the connection's
 * committed map only after COMMIT succeeds, and any rollback clears them. Savepoints all share one
 * name, and savepoints_ counts how deeply they are nested.
 */
#include "store/sqlite/write_transaction.h"

namespace lyravine::store::sqlite {
namespace {

constexpr char kInsertCollection[] = "INSERT INTO collections(path) VALUES(?1)";
constexpr char kPutDocument[] =
    "INSERT OR REPLACE INTO documents(collection_id, doc_id, fields, create_time, update_time, "
    "version) VALUES(?1, ?2, ?3, ?4, ?5, ?6)";
constexpr char kDeleteDocument[] = "DELETE FROM documents WHERE collection_id = ?1 AND doc_id = ?2";
constexpr char kInsertEntry[] =
    "INSERT OR REPLACE INTO field_index(collection_id, field, kind, key, doc_id) "
    "VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr char kDeleteEntry[] =
    "DELETE FROM field_index WHERE collection_id = ?1 AND field = ?2 AND kind = ?3 AND key = ?4 "
    "AND doc_id = ?5";
constexpr char kSetLastVersion[] =
    "INSERT OR REPLACE INTO meta(name, value) VALUES('last_version', ?1)";

// Binds one index entry to the five placeholders shared by kInsertEntry and kDeleteEntry, so both
// statements must keep that column order.
Status RunEntry(Connection& connection, const char* sql, int64_t collection_id,
                std::string_view doc_id, const IndexEntry& entry) {
  LV_ASSIGN_OR_RETURN(Statement statement, connection.Prepare(sql));
  statement.BindInt(1, collection_id);
  statement.BindBlob(2, entry.field);
  statement.BindInt(3, static_cast<int>(entry.kind));
  statement.BindBlob(4, entry.key);
  statement.BindBlob(5, doc_id);
  return statement.Run();
}

}  // namespace

Result<std::unique_ptr<WriteTransaction>> SqliteWriteTransaction::Begin(
    std::shared_ptr<WriterState> writer) {
  // exchange returns the previous value, so checking and claiming are one atomic step; a second
  // Begin while one is open sees true and fails before touching the connection.
  if (writer->busy.exchange(true)) {
    return FailedPrecondition("another write transaction is already open");
  }
  if (Status s = writer->connection->Exec("BEGIN IMMEDIATE"); !s.ok()) {
    // Releases the claim so a later Begin can try again, since no transaction object exists whose
    // destructor would release it.
    writer->busy = false;
    return s;
  }
  return std::unique_ptr<WriteTransaction>(new SqliteWriteTransaction(std::move(writer)));
}

SqliteWriteTransaction::~SqliteWriteTransaction() {
  // Rollback returns at once after Commit or an earlier Rollback, so only unfinished work is
  // undone; busy is cleared only here, so the writer stays claimed until the object is destroyed.
  Rollback();
  writer_->busy = false;
}

Status SqliteWriteTransaction::CheckOpen() const {
  if (!open_) return FailedPrecondition("the write transaction has already ended");
  return Status::Ok();
}

Result<std::optional<StoredDocument>> SqliteWriteTransaction::Get(const ResourcePath& document) {
  LV_RETURN_IF_ERROR(CheckOpen());
  return reads_.Get(document);
}

Status SqliteWriteTransaction::ScanCollection(const ResourcePath& collection, const IdRange& range,
                                              ScanDirection direction,
                                              const DocumentVisitor& visit) {
  LV_RETURN_IF_ERROR(CheckOpen());
  return reads_.ScanCollection(collection, range, direction, visit);
}

Status SqliteWriteTransaction::ScanIndex(const ResourcePath& collection, std::string_view field,
                                         IndexKind kind, const KeyRange& range,
                                         ScanDirection direction, const IndexVisitor& visit) {
  LV_RETURN_IF_ERROR(CheckOpen());
  return reads_.ScanIndex(collection, field, kind, range, direction, visit);
}

Result<int64_t> SqliteWriteTransaction::LastVersion() {
  LV_RETURN_IF_ERROR(CheckOpen());
  return reads_.LastVersion();
}

Result<int64_t> SqliteWriteTransaction::EnsureCollection(const ResourcePath& collection) {
  // reads_ was given pending_ids_ at construction, which is where ids made earlier in this
  // transaction are kept.
  LV_ASSIGN_OR_RETURN(std::optional<int64_t> existing, reads_.CollectionId(collection));
  if (existing) return *existing;
  LV_ASSIGN_OR_RETURN(Statement statement, connection().Prepare(kInsertCollection));
  const std::string path = collection.ToString();
  statement.BindBlob(1, path);
  LV_RETURN_IF_ERROR(statement.Run());
  const int64_t id = connection().LastInsertRowId();
  // Kept only as pending: a rollback removes the collections row, so the id must not outlive it.
  pending_ids_.emplace(path, id);
  return id;
}

Status SqliteWriteTransaction::RemoveEntries(int64_t collection_id, std::string_view doc_id,
                                             std::span<const IndexEntry> removed) {
  for (const IndexEntry& entry : removed) {
    LV_RETURN_IF_ERROR(RunEntry(connection(), kDeleteEntry, collection_id, doc_id, entry));
  }
  return Status::Ok();
}

Status SqliteWriteTransaction::Put(const StoredDocument& document,
                                   std::span<const IndexEntry> removed,
                                   std::span<const IndexEntry> added) {
  LV_RETURN_IF_ERROR(CheckOpen());
  // The parent collection's row is made on first write, so Put needs no setup beforehand.
  LV_ASSIGN_OR_RETURN(int64_t collection_id, EnsureCollection(document.path.Parent()));
  const std::string& doc_id = document.path.id();
  {
    LV_ASSIGN_OR_RETURN(Statement statement, connection().Prepare(kPutDocument));
    statement.BindInt(1, collection_id);
    statement.BindBlob(2, doc_id);
    statement.BindText(3, document.fields_json);
    statement.BindInt(4, document.create_time.micros);
    statement.BindInt(5, document.update_time.micros);
    statement.BindInt(6, document.version);
    LV_RETURN_IF_ERROR(statement.Run());
  }
  // Removed entries are deleted before added ones are inserted, so an entry listed in both ends up
  // stored.
  LV_RETURN_IF_ERROR(RemoveEntries(collection_id, doc_id, removed));
  for (const IndexEntry& entry : added) {
    LV_RETURN_IF_ERROR(RunEntry(connection(), kInsertEntry, collection_id, doc_id, entry));
  }
  return Status::Ok();
}

Status SqliteWriteTransaction::Delete(const ResourcePath& document,
                                      std::span<const IndexEntry> removed) {
  LV_RETURN_IF_ERROR(CheckOpen());
  LV_ASSIGN_OR_RETURN(std::optional<int64_t> collection_id, reads_.CollectionId(document.Parent()));
  // With no collection row there can be no document row, so deleting a missing document succeeds
  // and creates nothing.
  if (!collection_id) return Status::Ok();
  {
    LV_ASSIGN_OR_RETURN(Statement statement, connection().Prepare(kDeleteDocument));
    statement.BindInt(1, *collection_id);
    statement.BindBlob(2, document.id());
    LV_RETURN_IF_ERROR(statement.Run());
  }
  // Only the exact index rows listed in removed are deleted; any other entries for this document
  // remain.
  return RemoveEntries(*collection_id, document.id(), removed);
}

Status SqliteWriteTransaction::SetLastVersion(int64_t version) {
  LV_RETURN_IF_ERROR(CheckOpen());
  LV_ASSIGN_OR_RETURN(Statement statement, connection().Prepare(kSetLastVersion));
  statement.BindInt(1, version);
  return statement.Run();
}

Status SqliteWriteTransaction::BeginSavepoint() {
  LV_RETURN_IF_ERROR(CheckOpen());
  LV_RETURN_IF_ERROR(connection().Exec("SAVEPOINT lv_scope"));
  // Each call stacks another savepoint under the same name, and SQLite acts on the most recent
  // one, so the counter tracks the depth.
  ++savepoints_;
  return Status::Ok();
}

Status SqliteWriteTransaction::ReleaseSavepoint() {
  LV_RETURN_IF_ERROR(CheckOpen());
  if (savepoints_ == 0) return FailedPrecondition("no savepoint is open");
  LV_RETURN_IF_ERROR(connection().Exec("RELEASE lv_scope"));
  --savepoints_;
  return Status::Ok();
}

Status SqliteWriteTransaction::RollbackToSavepoint() {
  LV_RETURN_IF_ERROR(CheckOpen());
  if (savepoints_ == 0) return FailedPrecondition("no savepoint is open");
  // Ids made inside the scope may be gone now; forgetting all of them is simpler and safe.
  pending_ids_.clear();
  // ROLLBACK TO leaves the savepoint on the stack, so RELEASE pops it to keep savepoints_
  // matching.
  LV_RETURN_IF_ERROR(connection().Exec("ROLLBACK TO lv_scope; RELEASE lv_scope"));
  --savepoints_;
  return Status::Ok();
}

Status SqliteWriteTransaction::Commit() {
  LV_RETURN_IF_ERROR(CheckOpen());
  // A failed COMMIT becomes a full rollback, so the transaction ends either way and its pending
  // ids are dropped.
  if (Status s = connection().Exec("COMMIT"); !s.ok()) {
    Rollback();
    return s;
  }
  open_ = false;
  // Ids are published only once COMMIT has succeeded; merge moves only the keys not already
  // present in the committed map.
  connection().committed_collection_ids().merge(pending_ids_);
  return Status::Ok();
}

void SqliteWriteTransaction::Rollback() {
  if (!open_) return;
  open_ = false;
  pending_ids_.clear();
  // Skips ROLLBACK when the connection is no longer in a transaction; its status is discarded
  // because Rollback returns nothing.
  if (connection().InTransaction()) (void)connection().Exec("ROLLBACK");
}

}  // namespace lyravine::store::sqlite
