// One SQLite connection with its prepared statements, and the statement handle the engine
// binds, steps and reads. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lyravine::store::sqlite {

// A prepared statement borrowed from a connection's cache (or, when the cached one is already
// stepping, a private copy). Destruction resets it and gives it back.
class Statement {
 public:
  Statement(sqlite3_stmt* stmt, bool* in_use) : stmt_(stmt), in_use_(in_use) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  void BindInt(int index, int64_t value);
  void BindBlob(int index, std::string_view value);
  void BindText(int index, std::string_view value);

  // Advances to the next row: true when there is one, false when done.
  Result<bool> Step();
  // Steps through a statement that returns no rows.
  Status Run();

  int64_t ColumnInt(int column) const;
  // Valid until the next Step or the statement's destruction.
  std::string_view ColumnBlob(int column) const;

 private:
  sqlite3_stmt* stmt_;
  bool* in_use_;  // the cache slot's flag, or nullptr when this statement is private
};

class Connection {
 public:
  // Opens the database file at `path`; `create` makes it when missing. Sets the busy timeout.
  static Result<std::unique_ptr<Connection>> Open(const std::filesystem::path& path, bool create);

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs SQL that returns no rows (several statements allowed).
  Status Exec(const char* sql);

  // The cached statement for `sql`, prepared on first use.
  Result<Statement> Prepare(const std::string& sql);

  // A status for a failed SQLite call: busy → unavailable, disk full → resource-exhausted,
  // anything else internal; the message names `what` and SQLite's explanation.
  Status Error(int rc, std::string_view what) const;

  int64_t LastInsertRowId() const;
  // True while a transaction is open on this connection.
  bool InTransaction() const;

  // Collection ids known to be committed; they never change once assigned.
  std::unordered_map<std::string, int64_t>& committed_collection_ids() { return collection_ids_; }

 private:
  struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };

  explicit Connection(sqlite3* db) : db_(db) {}

  sqlite3* db_;
  std::unordered_map<std::string, CachedStatement> statements_;
  std::unordered_map<std::string, int64_t> collection_ids_;
};

}  // namespace lyravine::store::sqlite
