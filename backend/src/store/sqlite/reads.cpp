/*
 * Runs the engine's document and index reads over one Connection. Each collection path is first
 * turned into its integer id, then looked up with cached prepared statements. CollectionId checks
 * the connection's committed-id cache, then found_ids_, and only then the collections table, and
 * it remembers only ids it actually found. Get and both scans return nothing when the collection
 * was never stored. The scans build their SQL from the shape of the range, so each shape is its
 * own cached statement. They bind ?1, ?2, ?5 and the bounds, then stream rows to a visitor that
 * can stop the scan by returning false.
 */
#include "store/sqlite/reads.h"

namespace lyravine::store::sqlite {
namespace {

constexpr char kSelectCollection[] = "SELECT id FROM collections WHERE path = ?1";
constexpr char kSelectDocument[] =
    "SELECT fields, create_time, update_time, version FROM documents "
    "WHERE collection_id = ?1 AND doc_id = ?2";
// A store with no last_version row yet reads as version 0 in LastVersion.
constexpr char kSelectLastVersion[] = "SELECT value FROM meta WHERE name = 'last_version'";

// The WHERE conditions of a bounded scan over `column` and its ORDER BY clause. The bounds are
// parameters ?3 (lower) and ?4 (upper) so that each shape of range is one cached statement.
std::string RangeAndOrder(const char* column, const std::optional<KeyBound>& lower,
                          const std::optional<KeyBound>& upper, ScanDirection direction,
                          const char* order_columns) {
  std::string sql;
  // Example: only an inclusive lower bound, forward, on doc_id gives " AND doc_id >= ?3 ORDER BY
  // doc_id ASC".
  if (lower) sql += std::string(" AND ") + column + (lower->inclusive ? " >= ?3" : " > ?3");
  if (upper) sql += std::string(" AND ") + column + (upper->inclusive ? " <= ?4" : " < ?4");
  sql += " ORDER BY ";
  sql += order_columns;
  // The direction is appended after the last order column, so a backward index scan sorts by "key
  // DESC, doc_id DESC" and ties between equal keys reverse too.
  sql += direction == ScanDirection::kForward ? " ASC" : " DESC";
  return sql;
}

void BindRange(Statement& statement, const std::optional<KeyBound>& lower,
               const std::optional<KeyBound>& upper) {
  // Only the placeholders that RangeAndOrder put into the SQL are bound; an absent bound has no ?3
  // or ?4 in the text.
  if (lower) statement.BindBlob(3, lower->key);
  if (upper) statement.BindBlob(4, upper->key);
}

}  // namespace

Result<std::optional<int64_t>> Reads::CollectionId(const ResourcePath& collection) {
  const std::string path = collection.ToString();
  auto& committed = connection_.committed_collection_ids();
  // Ids in the committed map never change, so a hit there needs no query.
  if (auto it = committed.find(path); it != committed.end()) return std::optional(it->second);
  if (auto it = found_ids_.find(path); it != found_ids_.end()) return std::optional(it->second);
  LV_ASSIGN_OR_RETURN(Statement statement, connection_.Prepare(kSelectCollection));
  statement.BindBlob(1, path);
  LV_ASSIGN_OR_RETURN(bool found, statement.Step());
  // A miss is not cached, so a collection created later on this connection is found by the next
  // call.
  if (!found) return std::optional<int64_t>();
  const int64_t id = statement.ColumnInt(0);
  // Found ids go into found_ids_, which for the write transaction lives only as long as that
  // transaction, since the collections row might still roll back.
  found_ids_.emplace(path, id);
  return std::optional(id);
}

Result<std::optional<StoredDocument>> Reads::Get(const ResourcePath& document) {
  LV_ASSIGN_OR_RETURN(std::optional<int64_t> collection_id, CollectionId(document.Parent()));
  // An unknown collection means no document, without running the second query.
  if (!collection_id) return std::optional<StoredDocument>();
  LV_ASSIGN_OR_RETURN(Statement statement, connection_.Prepare(kSelectDocument));
  statement.BindInt(1, *collection_id);
  statement.BindBlob(2, document.id());
  LV_ASSIGN_OR_RETURN(bool found, statement.Step());
  if (!found) return std::optional<StoredDocument>();
  // The blob is copied into a string before return, because the Statement is destroyed at return
  // and the view dies with it.
  return std::optional(StoredDocument{document, std::string(statement.ColumnBlob(0)),
                                      Timestamp{statement.ColumnInt(1)},
                                      Timestamp{statement.ColumnInt(2)}, statement.ColumnInt(3)});
}

Status Reads::ScanCollection(const ResourcePath& collection, const IdRange& range,
                             ScanDirection direction, const DocumentVisitor& visit) {
  LV_ASSIGN_OR_RETURN(std::optional<int64_t> collection_id, CollectionId(collection));
  // An unknown collection gives an empty scan: Ok, and the visitor is never called.
  if (!collection_id) return Status::Ok();
  const std::string sql =
      "SELECT doc_id, fields, create_time, update_time, version FROM documents "
      "WHERE collection_id = ?1" +
      RangeAndOrder("doc_id", range.lower, range.upper, direction, "doc_id");
  // If the visitor reads with the same SQL while this scan runs, Prepare hands it a private
  // statement, so this cursor is not disturbed.
  LV_ASSIGN_OR_RETURN(Statement statement, connection_.Prepare(sql));
  statement.BindInt(1, *collection_id);
  BindRange(statement, range.lower, range.upper);
  while (true) {
    LV_ASSIGN_OR_RETURN(bool row, statement.Step());
    if (!row) return Status::Ok();
    // The path is rebuilt as a child of the collection from doc_id; both blobs are copied because
    // the next Step invalidates them.
    StoredDocument stored{collection.Child(std::string(statement.ColumnBlob(0))),
                          std::string(statement.ColumnBlob(1)), Timestamp{statement.ColumnInt(2)},
                          Timestamp{statement.ColumnInt(3)}, statement.ColumnInt(4)};
    // Returning early destroys the statement, which resets it for reuse.
    if (!visit(std::move(stored))) return Status::Ok();
  }
}

Status Reads::ScanIndex(const ResourcePath& collection, std::string_view field, IndexKind kind,
                        const KeyRange& range, ScanDirection direction, const IndexVisitor& visit) {
  LV_ASSIGN_OR_RETURN(std::optional<int64_t> collection_id, CollectionId(collection));
  if (!collection_id) return Status::Ok();
  const char* order = direction == ScanDirection::kForward ? "key ASC, doc_id" : "key DESC, doc_id";
  const std::string sql =
      "SELECT key, doc_id FROM field_index WHERE collection_id = ?1 AND field = ?2 AND kind = ?5" +
      RangeAndOrder("key", range.lower, range.upper, direction, order);
  LV_ASSIGN_OR_RETURN(Statement statement, connection_.Prepare(sql));
  statement.BindInt(1, *collection_id);
  statement.BindBlob(2, field);
  // Kind is bound as ?5 so that ?3 and ?4 stay free for the shared bound placeholders.
  statement.BindInt(5, static_cast<int>(kind));
  BindRange(statement, range.lower, range.upper);
  while (true) {
    LV_ASSIGN_OR_RETURN(bool row, statement.Step());
    if (!row) return Status::Ok();
    // The views go straight to the visitor and are valid only during that call.
    if (!visit(statement.ColumnBlob(0), statement.ColumnBlob(1))) return Status::Ok();
  }
}

Result<int64_t> Reads::LastVersion() {
  LV_ASSIGN_OR_RETURN(Statement statement, connection_.Prepare(kSelectLastVersion));
  LV_ASSIGN_OR_RETURN(bool found, statement.Step());
  return found ? statement.ColumnInt(0) : int64_t{0};
}

}  // namespace lyravine::store::sqlite
