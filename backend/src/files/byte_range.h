// The one-range form of the HTTP Range header that downloads accept.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/status.h"

namespace lyravine::files {

struct ByteRange {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Parses "bytes=a-b", "bytes=a-" or "bytes=-n" against an object of `size` bytes: nullopt for
// an empty header (the whole object), the clamped range otherwise. A malformed header, several
// ranges or a range that starts past the end is failed-precondition, which routes turn into 416.
Result<std::optional<ByteRange>> ParseByteRange(std::string_view header, uint64_t size);

}  // namespace lyravine::files
