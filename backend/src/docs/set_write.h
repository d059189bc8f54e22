// The write that service code makes most: set a whole document at a path given as text.
#pragma once

#include <string_view>
#include <utility>

#include "core/resource_path.h"
#include "core/status.h"
#include "docs/write.h"

namespace lyravine::docs {

// Sets `fields` as the whole document at `path`; invalid-argument when `path` names no document.
inline Result<Write> SetWrite(std::string_view path, Map fields) {
  Write write;
  LV_ASSIGN_OR_RETURN(write.path, ResourcePath::ParseDocument(path));
  write.fields = std::move(fields);
  return write;
}

}  // namespace lyravine::docs
