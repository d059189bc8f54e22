/*
 * Wraps one SQLite handle and lends out prepared statements from a cache keyed by SQL text.
 * Prepare marks a cache slot in use and returns a Statement that points back at that slot's flag.
 * When the Statement is destroyed it resets the statement, clears its bindings and frees the slot,
 * so the next Prepare of the same SQL reuses it. If the slot is already busy, Prepare compiles a
 * separate statement, which is finalized on destruction instead. CodeOf turns SQLite result codes
 * into status codes for both Statement::Step and Connection::Error.
 */
#include "store/sqlite/connection.h"

#include <sqlite3.h>

namespace lyravine::store::sqlite {
namespace {

// How long a connection waits for a lock held by another before answering busy. Readers in
// WAL mode do not wait for the writer, so this only covers checkpoints and recovery.
constexpr int kBusyTimeoutMillis = 5000;

// Open turns extended result codes off, so comparing against primary codes such as SQLITE_BUSY and
// SQLITE_FULL catches their variants too.
Code CodeOf(int rc) {
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return Code::kUnavailable;
  if (rc == SQLITE_FULL) return Code::kResourceExhausted;
  return Code::kInternal;
}

}  // namespace

// The source is left holding null pointers, so its destructor does nothing; only the moved-to
// statement releases the slot or finalizes.
Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_), in_use_(other.in_use_) {
  other.stmt_ = nullptr;
  other.in_use_ = nullptr;
}

// A cached statement is reset, not finalized, so the next borrower starts from its first row with
// no leftover parameters; a private one (in_use_ null) is finalized.
Statement::~Statement() {
  if (stmt_ == nullptr) return;
  if (in_use_ == nullptr) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *in_use_ = false;
}

void Statement::BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::BindBlob(int index, std::string_view value) {
  // A null data pointer would bind NULL; an empty blob must stay an empty blob.
  if (value.empty()) {
    sqlite3_bind_zeroblob(stmt_, index, 0);
    return;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away right after
  // the call.
  sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT);
}

void Statement::BindText(int index, std::string_view value) {
  sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Result<bool> Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Status(CodeOf(rc),
                std::string("store statement failed: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

// Steps only once; a row, if one comes back, is ignored.
Status Statement::Run() {
  LV_ASSIGN_OR_RETURN(bool row, Step());
  (void)row;
  return Status::Ok();
}

int64_t Statement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view Statement::ColumnBlob(int column) const {
  // A NULL column or a zero-length blob both give a null pointer here, which becomes an empty
  // view.
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

Result<std::unique_ptr<Connection>> Connection::Open(const std::filesystem::path& path,
                                                     bool create) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves locking to the caller, matching the one-thread-at-a-time use; without create, a
  // missing file fails to open.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still allocate a handle; its message is used when present, otherwise the
    // generic text for rc, and the handle is closed either way.
    std::string message = "cannot open the store at " + path.string() + ": " +
                          (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return FailedPrecondition(std::move(message));
  }
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_timeout(db, kBusyTimeoutMillis);
  return std::unique_ptr<Connection>(new Connection(db));
}

Connection::~Connection() {
  // Cached statements are finalized before the close, because sqlite3_close refuses to close a
  // handle that still has unfinalized statements.
  for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.stmt);
  sqlite3_close(db_);
}

Status Connection::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Error(rc, sql);
  return Status::Ok();
}

Result<Statement> Connection::Prepare(const std::string& sql) {
  // The first call for a given SQL inserts an empty slot; if preparing fails, the slot is erased
  // so that no failed SQL stays in the map.
  auto [it, inserted] = statements_.try_emplace(sql);
  CachedStatement& cached = it->second;
  if (cached.stmt == nullptr) {
    // The length counts the terminating NUL, which tells SQLite the text is terminated; PERSISTENT
    // marks the statement as long-lived.
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()) + 1,
                                      SQLITE_PREPARE_PERSISTENT, &cached.stmt, nullptr);
    if (rc != SQLITE_OK) {
      statements_.erase(it);
      return Error(rc, "preparing a store statement");
    }
  }
  if (!cached.in_use) {
    cached.in_use = true;
    return Statement(cached.stmt, &cached.in_use);
  }
  // A visitor may read again while an outer scan still steps through the cached statement.
  sqlite3_stmt* fresh = nullptr;
  // The private copy is prepared without PERSISTENT because it is finalized as soon as the
  // returned Statement dies.
  const int rc =
      sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &fresh, nullptr);
  if (rc != SQLITE_OK) return Error(rc, "preparing a store statement");
  return Statement(fresh, nullptr);
}

Status Connection::Error(int rc, std::string_view what) const {
  return Status(CodeOf(rc), std::string(what) + ": " + sqlite3_errmsg(db_));
}

int64_t Connection::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// Autocommit is off exactly while a BEGIN or savepoint transaction is open.
bool Connection::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace lyravine::store::sqlite
