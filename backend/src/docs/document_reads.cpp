/*
 * Reads through one storage view: either a single document, decoded, or a collection's document
 * count that stops scanning at a cap.
 */
#include "docs/document_reads.h"

#include <algorithm>

namespace lyravine::docs {

Result<std::optional<Document>> ReadDocument(store::ReadView& view, const ResourcePath& path) {
  LV_ASSIGN_OR_RETURN(std::optional<store::StoredDocument> stored, view.Get(path));
  if (!stored) return std::optional<Document>();
  LV_ASSIGN_OR_RETURN(Document document, store::DecodeStored(std::move(*stored)));
  return std::optional<Document>(std::move(document));
}

Result<int64_t> CountDocuments(store::ReadView& view, const ResourcePath& collection,
                               int64_t at_most) {
  int64_t count = 0;
  LV_RETURN_IF_ERROR(view.ScanCollection(
      collection, {}, store::ScanDirection::kForward,
      [&count, at_most](store::StoredDocument&&) { return ++count < at_most; }));
  // min covers a cap below 1: with at_most 0, the first document makes count 1, 1 < 0 stops the
  // scan, and the result is 0.
  return std::min(count, at_most);
}

}  // namespace lyravine::docs
