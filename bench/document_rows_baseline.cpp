/*
 * Reads document rows straight from the service's SQLite file with two prepared statements. The
 * first resolves a collection path to its id, and the second fetches one row by collection id and
 * document id. The constructor opens the file read-only and prepares both statements. Read wraps
 * all its lookups in one BEGIN/COMMIT pair, and the destructor finalizes both statements before it
 * closes the connection.
 */
#include "document_rows_baseline.h"

#include <stdexcept>

namespace lyravine::bench {
namespace {

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
  return statement;
}

void BindBlob(sqlite3_stmt* statement, const std::string& bytes) {
  // SQLITE_STATIC tells SQLite not to copy the bytes, so the string must stay alive until the
  // statement is stepped and reset; each caller here resets before returning. The value is bound
  // as a blob, not as text.
  sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

}  // namespace

DocumentRowsReader::DocumentRowsReader(const std::filesystem::path& data_dir) {
  const std::string file = (data_dir / "lyravine.db").string();
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // The message is copied before the close, since it lives in the handle. The handle may be set
    // even when the open fails, so it still has to be closed.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file + ": " + message);
  }
  collection_ = Prepare(db_, "SELECT id FROM collections WHERE path = ?1");
  document_ = Prepare(db_,
                      "SELECT fields, create_time, update_time, version FROM documents "
                      "WHERE collection_id = ?1 AND doc_id = ?2");
}

DocumentRowsReader::~DocumentRowsReader() {
  sqlite3_finalize(collection_);
  sqlite3_finalize(document_);
  sqlite3_close(db_);
}

std::size_t DocumentRowsReader::Read(const std::string& collection,
                                     const std::vector<std::string>& ids) {
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  BindBlob(collection_, collection);
  const bool found = sqlite3_step(collection_) == SQLITE_ROW;
  // When the collection is missing its id stays 0 and the first id then throws. With an empty ids
  // list, Read returns 0 without an error.
  const sqlite3_int64 collection_id = found ? sqlite3_column_int64(collection_, 0) : 0;
  sqlite3_reset(collection_);
  std::size_t bytes = 0;
  for (const std::string& id : ids) {
    sqlite3_bind_int64(document_, 1, collection_id);
    sqlite3_bind_blob(document_, 2, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    if (!found || sqlite3_step(document_) != SQLITE_ROW) {
      sqlite3_reset(document_);
      // The read transaction is ended before throwing, so the reader can run Read again
      // afterwards.
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      std::string message = "document " + collection;
      message += "/" + id + " missing";
      throw std::runtime_error(message);
    }
    // Only the fields column is counted; the times and version are selected but not measured.
    bytes += static_cast<std::size_t>(sqlite3_column_bytes(document_, 0));
    sqlite3_reset(document_);
  }
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return bytes;
}

}  // namespace lyravine::bench
