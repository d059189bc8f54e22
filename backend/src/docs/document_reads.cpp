#include "docs/document_reads.h"

namespace lyravine::docs {

Result<std::optional<Document>> ReadDocument(store::ReadView& view, const ResourcePath& path) {
  LV_ASSIGN_OR_RETURN(std::optional<store::StoredDocument> stored, view.Get(path));
  if (!stored) return std::optional<Document>();
  LV_ASSIGN_OR_RETURN(Document document, store::DecodeStored(std::move(*stored)));
  return std::optional<Document>(std::move(document));
}

}  // namespace lyravine::docs
