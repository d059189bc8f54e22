// The storage interface: documents, their index entries and the commit counter, behind an
// engine (SQLite now; PostgreSQL can implement the same interface later). Nothing above this
// header knows which engine runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/resource_path.h"
#include "core/status.h"

namespace lyravine::store {

// A document as stored: the fields stay encoded until someone needs them.
struct StoredDocument {
  ResourcePath path;
  std::string fields_json;  // typed JSON, see core/value_codec.h
  Timestamp create_time;
  Timestamp update_time;
  int64_t version = 0;
};

// Decodes the fields of a stored document.
Result<Document> DecodeStored(StoredDocument stored);

enum class ScanDirection { kForward, kBackward };

// Which index of a field an entry belongs to: the field's whole value, or one element of an
// array value (for array-contains and array-contains-any).
enum class IndexKind : int { kValue = 0, kArrayElement = 1 };

// One index entry of a document: (field, kind, encoded value). The encoded value is the
// order-preserving encoding of store/index_encoding.h.
struct IndexEntry {
  std::string field;  // canonical FieldPath::ToString()
  IndexKind kind = IndexKind::kValue;
  std::string key;  // encoded value
  friend auto operator<=>(const IndexEntry&, const IndexEntry&) = default;
};

// A bound on encoded keys; an absent bound is open.
struct KeyBound {
  std::string key;
  bool inclusive = true;
};
struct KeyRange {
  std::optional<KeyBound> lower;
  std::optional<KeyBound> upper;
};

// A bound on document ids within a collection.
struct IdRange {
  std::optional<KeyBound> lower;  // KeyBound::key holds the id
  std::optional<KeyBound> upper;
};

// Visitors return false to stop the scan early.
using DocumentVisitor = std::function<bool(StoredDocument&&)>;
using IndexVisitor = std::function<bool(std::string_view key, std::string_view document_id)>;

// A consistent snapshot for reading. One view is used by one thread at a time.
class ReadView {
 public:
  virtual ~ReadView() = default;

  // The document, or nullopt when absent (not an error).
  virtual Result<std::optional<StoredDocument>> Get(const ResourcePath& document) = 0;

  // Visits the documents directly in `collection` in id order (UTF-8 byte order).
  virtual Status ScanCollection(const ResourcePath& collection, const IdRange& range,
                                ScanDirection direction, const DocumentVisitor& visit) = 0;

  // Visits the entries of one index of (`collection`, `field`, `kind`) whose keys lie in
  // `range`, ordered by (key, document id) in `direction`.
  virtual Status ScanIndex(const ResourcePath& collection, std::string_view field, IndexKind kind,
                           const KeyRange& range, ScanDirection direction,
                           const IndexVisitor& visit) = 0;

  // The version of the newest commit, 0 for an empty store.
  virtual Result<int64_t> LastVersion() = 0;
};

// A write transaction. Reads see the writes made so far in it.
class WriteTransaction : public ReadView {
 public:
  // Stores `document` (insert or replace), removes the index entries in `removed` and adds
  // those in `added`. The caller computes both from the old and the new fields.
  virtual Status Put(const StoredDocument& document, std::span<const IndexEntry> removed,
                     std::span<const IndexEntry> added) = 0;

  // Deletes the document and its index entries `removed`; absent is not an error.
  virtual Status Delete(const ResourcePath& document, std::span<const IndexEntry> removed) = 0;

  // Records the version of the newest commit.
  virtual Status SetLastVersion(int64_t version) = 0;

  // Nested scopes: one logical commit of a group runs inside a savepoint so that its failure
  // undoes only its own writes.
  virtual Status BeginSavepoint() = 0;
  virtual Status ReleaseSavepoint() = 0;
  virtual Status RollbackToSavepoint() = 0;

  // Makes every write durable (on return the data survives a crash) or fails and undoes all.
  virtual Status Commit() = 0;
  // Undoes every write; also what destruction without Commit does.
  virtual void Rollback() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // A read snapshot. Any thread may call this; the view belongs to the caller.
  virtual Result<std::unique_ptr<ReadView>> BeginRead() = 0;

  // The one write transaction at a time. REQUIRES: no other write transaction is open.
  virtual Result<std::unique_ptr<WriteTransaction>> BeginWrite() = 0;
};

}  // namespace lyravine::store
