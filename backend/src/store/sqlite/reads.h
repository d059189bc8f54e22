// The reads of the SQLite engine over one connection, shared by read views and the write
// transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "store/engine.h"
#include "store/sqlite/connection.h"

namespace lyravine::store::sqlite {

class Reads {
 public:
  // Collection ids found by this object are remembered in `found_ids`: the connection's own
  // cache for a read view, or a cache that lives only as long as the write transaction (its
  // rows may still roll back). Both must outlive this object.
  Reads(Connection& connection, std::unordered_map<std::string, int64_t>& found_ids)
      : connection_(connection), found_ids_(found_ids) {}

  // The id of `collection`, or nullopt when nothing was ever stored in it.
  Result<std::optional<int64_t>> CollectionId(const ResourcePath& collection);

  Result<std::optional<StoredDocument>> Get(const ResourcePath& document);
  Status ScanCollection(const ResourcePath& collection, const IdRange& range,
                        ScanDirection direction, const DocumentVisitor& visit);
  Status ScanIndex(const ResourcePath& collection, std::string_view field, IndexKind kind,
                   const KeyRange& range, ScanDirection direction, const IndexVisitor& visit);
  Result<int64_t> LastVersion();

  Connection& connection() { return connection_; }

 private:
  Connection& connection_;
  std::unordered_map<std::string, int64_t>& found_ids_;
};

}  // namespace lyravine::store::sqlite
