/*
 * Runs a commit's writes in order inside one write transaction. WriteCommit reads each path from
 * the transaction on its first write, or reuses what an earlier write of the same commit left in
 * `changed`, and applies the write to get the new fields. Store then encodes the row, checks
 * limits, and puts or deletes it with only the index entries that differ. Each path appears once
 * in the result, with its state before its first write and after its last.
 */
#include "docs/commit_writes.h"

#include <map>

#include "core/value_codec.h"
#include "docs/apply_write.h"
#include "docs/document_reads.h"
#include "store/index_encoding.h"
#include "store/stored_fields.h"

namespace lyravine::docs {
namespace {

// Stores `fields` (nullopt deletes) over `stored` and answers the document now stored.
Result<std::optional<Document>> Store(store::WriteTransaction& txn, const ResourcePath& path,
                                      const std::optional<Document>& stored,
                                      std::optional<Map> fields, int64_t version,
                                      Timestamp commit_time) {
  // Null for an absent document, so the index diff counts every entry of the new fields as added.
  const Map* old_fields = stored ? &stored->fields : nullptr;
  if (!fields) {
    LV_RETURN_IF_ERROR(txn.Delete(path, store::DiffIndexEntries(old_fields, nullptr).removed));
    return std::optional<Document>();
  }
  Document document{.path = path,
                    .fields = std::move(*fields),
                    .create_time = stored ? stored->create_time : commit_time,
                    .update_time = commit_time,
                    .version = version};
  // Unchanged fields keep their stored text: a small change of a large document stays cheap.
  document.fields_json =
      stored ? store::EncodeFieldsOver(document.fields, stored->fields, stored->fields_json)
             : EncodeFields(document.fields);
  // Checked before Put, so a document over the limits fails the commit without touching its row.
  LV_RETURN_IF_ERROR(CheckDocumentLimits(path, document.fields, document.fields_json.size()));
  const store::IndexDiff diff = store::DiffIndexEntries(old_fields, &document.fields);
  const store::StoredDocument row{path, document.fields_json, document.create_time,
                                  document.update_time, version};
  LV_RETURN_IF_ERROR(txn.Put(row, diff.removed, diff.added));
  return std::optional<Document>(std::move(document));
}

}  // namespace

Result<std::vector<ChangedDocument>> WriteCommit(store::WriteTransaction& txn,
                                                 const std::vector<Write>& writes, int64_t version,
                                                 Timestamp commit_time) {
  std::vector<ChangedDocument> changed;
  // Where each document written so far sits in `changed`; later writes start from there
  // instead of decoding it again.
  std::map<ResourcePath, std::size_t> position;
  for (const Write& write : writes) {
    auto seen = position.find(write.path);
    std::optional<Document> stored;
    if (seen != position.end()) {
      // An earlier write of this path in the commit takes precedence over the store; its `after`
      // is nullopt when that write deleted the document.
      stored = changed[seen->second].after;
    } else {
      LV_ASSIGN_OR_RETURN(stored, ReadDocument(txn, write.path));
    }
    const Document* current = stored ? &*stored : nullptr;
    if (write.kind == Write::Kind::kVerify) {
      LV_RETURN_IF_ERROR(CheckPrecondition(write, current));
      continue;
    }
    LV_ASSIGN_OR_RETURN(std::optional<Map> fields, ApplyWrite(write, current, commit_time));
    // Deleting an absent document stores nothing and, for a path not yet written, adds no entry.
    if (!fields && !stored) continue;
    LV_ASSIGN_OR_RETURN(std::optional<Document> after,
                        Store(txn, write.path, stored, std::move(fields), version, commit_time));
    if (seen != position.end()) {
      changed[seen->second].after = std::move(after);
    } else {
      // The index is taken before push_back, so it equals the new element's position.
      position.emplace(write.path, changed.size());
      // `before` is fixed by a path's first write and later writes replace only `after`, so a
      // create followed by an update reports before nullopt and after the updated document.
      changed.push_back({write.path, std::move(after), std::move(stored)});
    }
  }
  return changed;
}

}  // namespace lyravine::docs
