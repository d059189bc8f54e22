/*
 * Turns a stored row into a Document by decoding its fields JSON, keeping that text beside the
 * parsed map.
 */
#include "store/engine.h"
#include "store/stored_fields.h"

namespace lyravine::store {

Result<Document> DecodeStored(StoredDocument stored) {
  LV_ASSIGN_OR_RETURN(Map fields, DecodeStoredFields(stored.fields_json));
  return Document{std::move(stored.path), std::move(fields),  std::move(stored.fields_json),
                  stored.create_time,     stored.update_time, stored.version};
}

}  // namespace lyravine::store
