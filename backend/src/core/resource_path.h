// Paths of alternating collection and document ids: "users/u1" is a document,
// "users/u1/songs" a collection. A subcollection exists without its parent document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace lyravine {

class ResourcePath {
 public:
  ResourcePath() = default;

  // Splits and validates a path: no empty segments, no "." or "..", ids of 1 to 1,500 bytes,
  // valid UTF-8. A leading or trailing "/" is an error, not something to strip.
  static Result<ResourcePath> Parse(std::string_view text);

  // Like Parse, and requires a document path (even number of segments).
  static Result<ResourcePath> ParseDocument(std::string_view text);
  // Like Parse, and requires a collection path (odd number of segments).
  static Result<ResourcePath> ParseCollection(std::string_view text);

  bool is_document() const { return !segments_.empty() && segments_.size() % 2 == 0; }
  bool is_collection() const { return segments_.size() % 2 == 1; }
  bool empty() const { return segments_.empty(); }

  const std::vector<std::string>& segments() const { return segments_; }
  // The last segment: a document's id or a collection's id.
  const std::string& id() const { return segments_.back(); }
  // The collection holding a document, or the document holding a collection.
  ResourcePath Parent() const;
  // This path with one more segment; the segment must already be a valid id.
  ResourcePath Child(std::string id) const;

  // The segments joined with "/".
  std::string ToString() const;

  friend bool operator==(const ResourcePath&, const ResourcePath&) = default;
  friend auto operator<=>(const ResourcePath&, const ResourcePath&) = default;

 private:
  explicit ResourcePath(std::vector<std::string> segments) : segments_(std::move(segments)) {}
  std::vector<std::string> segments_;
};

// Checks one id: 1 to 1,500 bytes, not "." or "..", no "/", valid UTF-8.
Status ValidateId(std::string_view id);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace lyravine
