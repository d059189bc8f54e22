/*
 * Checks an object path one concern at a time: length, UTF-8, control bytes, then each
 * '/'-separated segment.
 */
#include "files/object_path.h"

#include <string>

#include "core/limits.h"
#include "core/resource_path.h"

namespace lyravine::files {
namespace {

Status Invalid(std::string_view why) {
  return InvalidArgument("invalid object path: " + std::string(why));
}

}  // namespace

Status ValidateObjectPath(std::string_view path) {
  if (path.empty()) return Invalid("empty");
  if (path.size() > limits::kMaxObjectPathBytes) {
    return Invalid("longer than " + std::to_string(limits::kMaxObjectPathBytes) + " bytes");
  }
  if (!IsValidUtf8(path)) return Invalid("not valid UTF-8");
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass here, since UTF-8 was already checked above.
    if (byte < 0x20 || byte == 0x7f) return Invalid("control character");
  }
  std::size_t start = 0;
  // Using <= runs one more time after a trailing slash: for "trailing/" the second pass starts at
  // 9, the size, and finds an empty segment; a leading "/" gives one at once.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, slash - start);
    if (segment.empty()) return Invalid("empty segment");
    // "." and ".." would let a path name another place once joined by a client or a proxy.
    if (segment == "." || segment == "..") return Invalid("\".\" or \"..\" segment");
    start = slash + 1;
  }
  return Status::Ok();
}

}  // namespace lyravine::files
