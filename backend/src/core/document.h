// A stored document as the layers above storage see it.
#pragma once

#include <cstdint>
#include <string>

#include "core/resource_path.h"
#include "core/value.h"

namespace lyravine {

struct Document {
  ResourcePath path;
  Map fields;
  // The typed JSON of `fields` (see value_codec.h), kept so answers need no re-encoding.
  std::string fields_json;
  Timestamp create_time;
  Timestamp update_time;
  // The commit version that last wrote the document; versions grow with every commit.
  int64_t version = 0;
};

}  // namespace lyravine
