// Reading one document from a storage view, decoded.
#pragma once

#include <optional>

#include "core/document.h"
#include "core/status.h"
#include "store/engine.h"

namespace lyravine::docs {

// The document at `path`, or nullopt when absent.
Result<std::optional<Document>> ReadDocument(store::ReadView& view, const ResourcePath& path);

}  // namespace lyravine::docs
