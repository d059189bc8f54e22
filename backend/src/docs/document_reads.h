// Reading from a storage view: one document, decoded, or the size of a collection.
#pragma once

#include <cstdint>
#include <optional>

#include "core/document.h"
#include "core/status.h"
#include "store/engine.h"

namespace lyravine::docs {

// The document at `path`, or nullopt when absent.
Result<std::optional<Document>> ReadDocument(store::ReadView& view, const ResourcePath& path);

// The number of documents directly in `collection`, counting no further than `at_most`.
Result<int64_t> CountDocuments(store::ReadView& view, const ResourcePath& collection,
                               int64_t at_most);

}  // namespace lyravine::docs
