/*
 * Validates and manipulates slash-separated paths. Parse splits text on '/', checks each segment
 * with ValidateId (which calls IsValidUtf8) and stores the segments, and ParseDocument and
 * ParseCollection add a parity check on the parsed result. Parent and Child copy the segment
 * vector and drop or append one entry without revalidating, and ToString joins the segments back
 * with '/'.
 */
#include "core/resource_path.h"

#include "core/limits.h"

namespace lyravine {

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    uint32_t code = 0;
    // The lead byte fixes the sequence length and its payload bits; a continuation byte
    // (10xxxxxx), or 0xF8 and above, cannot start a sequence.
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms, e.g. C0 AF decodes to 0x2F, below the 0x80 minimum for two bytes,
    // and values past U+10FFFF such as F4 90 80 80.
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinForLength[length] || code > 0x10FFFF) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    p += length;
  }
  return true;
}

Status ValidateId(std::string_view id) {
  // The checks run in this order, so "users//u1" reports an empty segment; the length limit counts
  // bytes, not code points.
  if (id.empty()) return InvalidArgument("path has an empty segment");
  if (id.size() > limits::kMaxIdBytes) {
    return InvalidArgument("id is longer than 1500 bytes");
  }
  if (id == "." || id == "..") return InvalidArgument("id may not be \".\" or \"..\"");
  // Parse never yields a '/' inside a segment because it splits on it; this check matters for ids
  // validated on their own.
  if (id.find('/') != std::string_view::npos) return InvalidArgument("id may not contain \"/\"");
  if (!IsValidUtf8(id)) return InvalidArgument("id is not valid UTF-8");
  return Status::Ok();
}

Result<ResourcePath> ResourcePath::Parse(std::string_view text) {
  if (text.empty()) return InvalidArgument("path is empty");
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = text.find('/', start);
    const std::string_view segment = text.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (Status s = ValidateId(segment); !s.ok()) {
      // Only the first 200 bytes of the text are echoed, which keeps the message bounded for long
      // ids.
      return InvalidArgument("invalid path \"" + std::string(text.substr(0, 200)) +
                             "\": " + s.message());
    }
    segments.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return ResourcePath(std::move(segments));
}

Result<ResourcePath> ResourcePath::ParseDocument(std::string_view text) {
  LV_ASSIGN_OR_RETURN(ResourcePath path, Parse(text));
  if (!path.is_document()) {
    return InvalidArgument("\"" + std::string(text.substr(0, 200)) +
                           "\" is a collection path; a document path has an even number of "
                           "segments");
  }
  return path;
}

Result<ResourcePath> ResourcePath::ParseCollection(std::string_view text) {
  LV_ASSIGN_OR_RETURN(ResourcePath path, Parse(text));
  if (!path.is_collection()) {
    return InvalidArgument("\"" + std::string(text.substr(0, 200)) +
                           "\" is a document path; a collection path has an odd number of "
                           "segments");
  }
  return path;
}

ResourcePath ResourcePath::Parent() const {
  // An empty path stays empty instead of stepping before begin().
  std::vector<std::string> parent(segments_.begin(), segments_.end() - (empty() ? 0 : 1));
  return ResourcePath(std::move(parent));
}

ResourcePath ResourcePath::Child(std::string id) const {
  std::vector<std::string> child = segments_;
  child.push_back(std::move(id));
  return ResourcePath(std::move(child));
}

std::string ResourcePath::ToString() const {
  std::string out;
  for (const std::string& segment : segments_) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

}  // namespace lyravine
