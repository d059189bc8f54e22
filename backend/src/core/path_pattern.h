// Document path patterns of triggers, e.g. "users/{uid}" or "parties/{party}/members/{member}":
// literal ids and named wildcards that each match exactly one id.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/resource_path.h"
#include "core/status.h"

namespace lyravine {

// The wildcard values of a matched pattern, by name ("uid" for "users/{uid}").
using PathParams = std::map<std::string, std::string, std::less<>>;

class PathPattern {
 public:
  // invalid-argument unless `text` names documents (an even number of segments) and every
  // segment is an id or a distinct "{name}".
  static Result<PathPattern> Parse(std::string_view text);

  // The wildcard values when `path` matches, nullopt otherwise.
  std::optional<PathParams> Match(const ResourcePath& path) const;

  // The wildcard values when `collection` is the collection this pattern's documents live in
  // and the document id is a wildcard ("users/abc/fans" for "users/{uid}/fans/{fanId}"); the
  // document id's wildcard is not among them. nullopt otherwise.
  std::optional<PathParams> MatchCollection(const ResourcePath& collection) const;

 private:
  struct Segment {
    std::string text;  // the id, or the wildcard's name
    bool wildcard = false;
  };
  // Matches `ids` against as many leading segments (ids.size() <= segments_.size()).
  std::optional<PathParams> MatchLeading(const std::vector<std::string>& ids) const;

  std::vector<Segment> segments_;
};

}  // namespace lyravine
