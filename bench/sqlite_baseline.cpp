/*
 * Measures raw SQLite on a kv table opened with the store's journal settings: sequential
 * single-row inserts, each its own transaction, for commits per second, and primary-key selects on
 * a preloaded table for per-read latency. Each function uses its own database file in dir, so the
 * two never share rows.
 */
#include "sqlite_baseline.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace lyravine::bench {
namespace {

using Clock = std::chrono::steady_clock;

sqlite3* OpenLikeTheStore(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
  // WITHOUT ROWID keys the table by id itself, so a select by id is a single B-tree lookup.
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE IF NOT EXISTS kv(id TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  return db;
}

void Insert(sqlite3* db, sqlite3_stmt* insert, const std::string& id, const std::string& value) {
  // SQLITE_STATIC makes SQLite use the caller's buffers without copying, so id and value must stay
  // alive until the step and reset below are done.
  sqlite3_bind_text(insert, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
  sqlite3_bind_blob(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  // Resetting lets the same prepared statement insert the next row; both values are bound again on
  // each call.
  sqlite3_reset(insert);
}

}  // namespace

double RawSqliteCommitsPerSecond(const std::filesystem::path& dir, int commits) {
  sqlite3* db = OpenLikeTheStore(dir / "baseline-commits.db");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(id, v) VALUES(?, ?)", -1, &insert, nullptr);
  const std::string value = R"({"title":"A song","streams":0})";
  const auto start = Clock::now();
  // No BEGIN is issued, so each insert commits on its own with a full sync.
  for (int i = 0; i < commits; ++i) Insert(db, insert, "doc" + std::to_string(i), value);
  // Only the inserts are timed; opening the file and preparing the statement lie outside.
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return commits / elapsed.count();
}

std::vector<double> RawSqlitePointReadMillis(const std::filesystem::path& dir, int rows,
                                             int reads) {
  sqlite3* db = OpenLikeTheStore(dir / "baseline-reads.db");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(id, v) VALUES(?, ?)", -1, &insert, nullptr);
  // Loading all rows in one transaction keeps setup short; it lies outside the timed reads.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const std::string value = R"({"title":"A song","streams":0})";
  for (int i = 0; i < rows; ++i) Insert(db, insert, "doc" + std::to_string(i), value);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);

  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE id = ?", -1, &select, nullptr);
  std::vector<double> millis;
  millis.reserve(reads);
  for (int i = 0; i < reads; ++i) {
    // The id is built before the clock starts, so string formatting is not timed; with 1000 rows
    // and 20,000 reads each row is read 20 times.
    const std::string id = "doc" + std::to_string(i % rows);
    const auto start = Clock::now();
    sqlite3_bind_text(select, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    if (sqlite3_step(select) != SQLITE_ROW) throw std::runtime_error("row missing");
    // Only the first step runs, which finds the row without reading its value, and the reset
    // readies the statement for the next id.
    sqlite3_reset(select);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return millis;
}

}  // namespace lyravine::bench
