/*
 * Parses and prints dotted field paths, and reads, writes and removes values at them inside nested
 * Maps. Parse walks the text once as a small state machine (inside backticks or not, and whether
 * the current segment was quoted). ToString quotes only the segments that need it, so printing and
 * parsing give back the same path. GetField, SetField and DeleteField descend segment by segment
 * through map values, and LeafPaths recurses with one shared prefix vector.
 */
#include "core/field_path.h"

#include "core/limits.h"
#include "core/resource_path.h"

namespace lyravine {
namespace {

// An empty segment, or one holding '.', '`' or '\', would not parse back when written bare, so
// ToString puts it in backticks.
bool NeedsQuoting(std::string_view segment) {
  return segment.empty() || segment.find_first_of(".`\\") != std::string_view::npos;
}

// `prefix` is the path of the map being walked: each key is pushed before recursing and popped
// after, so one vector serves the whole walk. Empty maps and non-map values count as leaves.
void CollectLeaves(const Map& fields, std::vector<std::string>& prefix,
                   std::vector<FieldPath>& out) {
  for (const auto& [key, value] : fields) {
    prefix.push_back(key);
    if (value.is_map() && !value.map().empty()) {
      CollectLeaves(value.map(), prefix, out);
    } else {
      out.emplace_back(prefix);
    }
    prefix.pop_back();
  }
}

}  // namespace

Result<FieldPath> FieldPath::Parse(std::string_view text) {
  if (text.empty()) return InvalidArgument("field path is empty");
  if (text.size() > limits::kMaxFieldPathBytes) {
    return InvalidArgument("field path is longer than 1500 bytes");
  }
  if (!IsValidUtf8(text)) return InvalidArgument("field path is not valid UTF-8");
  const std::string quoted_text(text.substr(0, 200));
  std::vector<std::string> segments;
  std::string current;
  // Stays true after the closing backtick until the next '.', so any character after the quote is
  // an error.
  bool quoted = false;  // the current segment was written in backticks
  bool in_backticks = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_backticks) {
      if (c == '\\') {
        // Inside backticks only "\`" and "\\" are escapes, so "`a\x`" fails here.
        if (i + 1 >= text.size() || (text[i + 1] != '`' && text[i + 1] != '\\')) {
          return InvalidArgument("field path \"" + quoted_text + "\" has a dangling escape");
        }
        current += text[++i];
      } else if (c == '`') {
        in_backticks = false;
      } else {
        current += c;
      }
      continue;
    }
    if (c == '`') {
      // A backtick may open quoting only at the start of a segment. "a`b`" fails because `current`
      // already holds "a".
      if (!current.empty() || quoted) {
        return InvalidArgument("field path \"" + quoted_text +
                               "\" has a backtick inside a segment");
      }
      in_backticks = true;
      quoted = true;
    } else if (c == '.') {
      // This catches ".a" and "a..b".
      if (current.empty()) {
        return InvalidArgument("field path \"" + quoted_text + "\" has an empty segment");
      }
      segments.push_back(std::move(current));
      current.clear();
      quoted = false;
    } else {
      if (quoted) {
        return InvalidArgument("field path \"" + quoted_text +
                               "\" has text after a closing backtick");
      }
      current += c;
    }
  }
  if (in_backticks) {
    return InvalidArgument("field path \"" + quoted_text + "\" has an unclosed backtick");
  }
  // This catches a trailing "." as in "a.", and a quoted segment left empty such as "``".
  if (current.empty()) {
    return InvalidArgument("field path \"" + quoted_text + "\" has an empty segment");
  }
  segments.push_back(std::move(current));
  return FieldPath(std::move(segments));
}

std::string FieldPath::ToString() const {
  std::string out;
  for (const std::string& segment : segments_) {
    if (!out.empty()) out += '.';
    if (!NeedsQuoting(segment)) {
      out += segment;
      continue;
    }
    out += '`';
    for (char c : segment) {
      if (c == '`' || c == '\\') out += '\\';
      out += c;
    }
    out += '`';
  }
  return out;
}

// Segments are compared whole, so "a" is a prefix of "a.b" but not of "ab". A path is a prefix of
// itself, and an empty path is a prefix of every path.
bool FieldPath::IsPrefixOf(const FieldPath& other) const {
  if (segments_.size() > other.segments_.size()) return false;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i] != other.segments_[i]) return false;
  }
  return true;
}

// When a segment's value is not a map, `current` becomes null and the next segment returns
// nullptr. For an empty path the loop never runs and the result is nullptr.
const Value* GetField(const Map& fields, const FieldPath& path) {
  const Map* current = &fields;
  const Value* found = nullptr;
  for (const std::string& segment : path.segments()) {
    if (current == nullptr) return nullptr;
    auto it = current->find(segment);
    if (it == current->end()) return nullptr;
    found = &it->second;
    current = found->is_map() ? &found->map() : nullptr;
  }
  return found;
}

// Every segment but the last is made into a map, replacing any other value there: setting
// "title.inner" turns a string "title" into a map. The path needs at least one segment, because
// segments.back() is read.
void SetField(Map& fields, const FieldPath& path, Value value) {
  Map* current = &fields;
  const auto& segments = path.segments();
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    Value& next = (*current)[segments[i]];
    if (!next.is_map()) next = Map{};
    current = &next.map();
  }
  (*current)[segments.back()] = std::move(value);
}

// Stops at the first missing or non-map segment, so nothing is created. Like SetField, it reads
// segments.back() and so needs a non-empty path.
void DeleteField(Map& fields, const FieldPath& path) {
  Map* current = &fields;
  const auto& segments = path.segments();
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    auto it = current->find(segments[i]);
    if (it == current->end() || !it->second.is_map()) return;
    current = &it->second.map();
  }
  current->erase(segments.back());
}

// Leaves come in the Map's iteration order at each level.
std::vector<FieldPath> LeafPaths(const Map& fields) {
  std::vector<FieldPath> out;
  std::vector<std::string> prefix;
  CollectLeaves(fields, prefix, out);
  return out;
}

}  // namespace lyravine
