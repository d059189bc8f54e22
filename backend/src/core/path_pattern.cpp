/*
 * Parses slash-separated patterns whose segments are literal ids or {name} wildcards, and matches
 * resource paths against them, collecting wildcard values by name. Match needs a path with as many
 * segments as the pattern. MatchCollection needs one fewer segment and a wildcard as the pattern's
 * last segment, so that any document of that collection matches.
 */
#include "core/path_pattern.h"

namespace lyravine {

Result<PathPattern> PathPattern::Parse(std::string_view text) {
  PathPattern pattern;
  std::size_t start = 0;
  // `<=` lets the text after the last slash be read, or the whole text when there is no slash. An
  // empty text or a trailing slash gives an empty segment, which is refused below.
  while (start <= text.size()) {
    const std::size_t slash = std::min(text.find('/', start), text.size());
    const std::string_view part = text.substr(start, slash - start);
    start = slash + 1;
    // Braces mark a wildcard only around at least one character. "{}" keeps its braces and is then
    // refused, since a segment may not contain braces.
    const bool wildcard = part.size() > 2 && part.front() == '{' && part.back() == '}';
    Segment segment{std::string(wildcard ? part.substr(1, part.size() - 2) : part), wildcard};
    if (segment.text.empty() || segment.text.find_first_of("{}") != std::string::npos) {
      return InvalidArgument("invalid segment \"" + std::string(part) + "\" in path pattern \"" +
                             std::string(text) + "\"");
    }
    for (const Segment& earlier : pattern.segments_) {
      if (wildcard && earlier.wildcard && earlier.text == segment.text) {
        return InvalidArgument("wildcard {" + segment.text + "} appears twice in \"" +
                               std::string(text) + "\"");
      }
    }
    pattern.segments_.push_back(std::move(segment));
  }
  // An odd count means the pattern ends on a collection: "users/{uid}" is accepted and "users" is
  // not.
  if (pattern.segments_.size() % 2 != 0) {
    return InvalidArgument("path pattern \"" + std::string(text) + "\" does not name documents");
  }
  return pattern;
}

// Both callers check the segment counts first, so `ids` never outnumbers the segments. Parse
// refuses repeated wildcard names, so emplace never drops a value.
std::optional<PathParams> PathPattern::MatchLeading(const std::vector<std::string>& ids) const {
  PathParams values;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (segments_[i].wildcard) {
      values.emplace(segments_[i].text, ids[i]);
    } else if (segments_[i].text != ids[i]) {
      return std::nullopt;
    }
  }
  return values;
}

std::optional<PathParams> PathPattern::Match(const ResourcePath& path) const {
  if (path.segments().size() != segments_.size()) return std::nullopt;
  return MatchLeading(path.segments());
}

std::optional<PathParams> PathPattern::MatchCollection(const ResourcePath& collection) const {
  if (collection.segments().size() + 1 != segments_.size() || !segments_.back().wildcard) {
    return std::nullopt;
  }
  return MatchLeading(collection.segments());
}

}  // namespace lyravine
