#include "store/sqlite/schema.h"

#include <string>

namespace lyravine::store::sqlite {
namespace {

// Bumped with every change to the tables; a store with a higher number is refused.
constexpr int64_t kSchemaVersion = 1;

// Collections are interned so that every document and index row carries a small integer.
// Ids, field names and keys are BLOBs: SQLite compares them with memcmp, which makes document
// id order UTF-8 byte order and index order the order of the encoded values.
constexpr char kCreateTables[] = R"sql(
CREATE TABLE collections(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE);
CREATE TABLE documents(
  collection_id INTEGER NOT NULL,
  doc_id BLOB NOT NULL,
  fields TEXT NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  version INTEGER NOT NULL,
  PRIMARY KEY(collection_id, doc_id)) WITHOUT ROWID;
CREATE TABLE field_index(
  collection_id INTEGER NOT NULL,
  field BLOB NOT NULL,
  kind INTEGER NOT NULL,
  key BLOB NOT NULL,
  doc_id BLOB NOT NULL,
  PRIMARY KEY(collection_id, field, kind, key, doc_id)) WITHOUT ROWID;
CREATE TABLE meta(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL) WITHOUT ROWID;
)sql";

Result<int64_t> UserVersion(Connection& connection) {
  LV_ASSIGN_OR_RETURN(Statement statement, connection.Prepare("PRAGMA user_version"));
  LV_ASSIGN_OR_RETURN(bool row, statement.Step());
  return row ? statement.ColumnInt(0) : int64_t{0};
}

}  // namespace

Status PrepareWriter(Connection& connection, const std::string& path_for_messages) {
  auto fail = [&](const Status& status) {
    return FailedPrecondition("cannot use the store at " + path_for_messages + ": " +
                              status.message());
  };
  {
    auto mode = connection.Prepare("PRAGMA journal_mode = WAL");
    if (!mode.ok()) return fail(mode.status());
    auto row = mode->Step();
    if (!row.ok()) return fail(row.status());
    if (!*row || mode->ColumnBlob(0) != "wal") {
      return FailedPrecondition("cannot use the store at " + path_for_messages +
                                ": the write-ahead log cannot be enabled");
    }
  }
  if (Status s = connection.Exec("PRAGMA synchronous = FULL"); !s.ok()) return fail(s);
  auto version = UserVersion(connection);
  if (!version.ok()) return fail(version.status());
  if (*version > kSchemaVersion) {
    return FailedPrecondition("cannot use the store at " + path_for_messages +
                              ": it was written by a newer version (schema " +
                              std::to_string(*version) + ")");
  }
  if (*version == 0) {
    const std::string create = std::string("BEGIN IMMEDIATE;") + kCreateTables +
                               "PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                               ";COMMIT;";
    if (Status s = connection.Exec(create.c_str()); !s.ok()) {
      if (connection.InTransaction()) (void)connection.Exec("ROLLBACK");
      return fail(s);
    }
  }
  return Status::Ok();
}

Status PrepareReader(Connection& connection) { return connection.Exec("PRAGMA query_only = ON"); }

}  // namespace lyravine::store::sqlite
