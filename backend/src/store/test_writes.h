// Test helper: writes a document's fields with its index entries kept in step, as the commit
// layer does, for the tests of storage and queries.
#pragma once

#include <cstdint>

#include "core/value_codec.h"
#include "store/engine.h"
#include "store/index_encoding.h"

namespace lyravine::store {

// Replaces the document at `path` with `fields` at `version`, updating its index entries.
inline Status PutFieldsForTest(WriteTransaction& txn, const ResourcePath& path, const Map& fields,
                               int64_t version = 1) {
  LV_ASSIGN_OR_RETURN(std::optional<StoredDocument> old, txn.Get(path));
  std::optional<Map> old_fields;
  if (old) {
    LV_ASSIGN_OR_RETURN(old_fields, DecodeFieldsText(old->fields_json));
  }
  const IndexDiff diff = DiffIndexEntries(old_fields ? &*old_fields : nullptr, &fields);
  const StoredDocument stored{path, EncodeFields(fields), Timestamp{version}, Timestamp{version},
                              version};
  return txn.Put(stored, diff.removed, diff.added);
}

// Deletes the document at `path` with its index entries.
inline Status DeleteForTest(WriteTransaction& txn, const ResourcePath& path) {
  LV_ASSIGN_OR_RETURN(std::optional<StoredDocument> old, txn.Get(path));
  if (!old) return Status::Ok();
  LV_ASSIGN_OR_RETURN(Map old_fields, DecodeFieldsText(old->fields_json));
  return txn.Delete(path, DiffIndexEntries(&old_fields, nullptr).removed);
}

}  // namespace lyravine::store
