/*
 * Maps an object path to its StoragePlace by matching it against the fixed kPatterns table and
 * returning the first match. Match splits pattern and path on '/', requires equal segment counts,
 * compares literal segments exactly and lets Capture bind placeholder segments. The captured owner
 * and name then fill the place's owner and subject according to its read access.
 */
#include "files/storage_paths.h"

#include <array>
#include <vector>

namespace lyravine::files {
namespace {

// A path pattern: literal segments, and segments that start with "{uid}" (the owner's uid) or
// "{id}" (any name), optionally followed by a literal suffix such as ".jpg".
struct Pattern {
  // Pattern text in the syntax described above; read and media are copied unchanged into the
  // resulting place.
  std::string_view text;
  ReadAccess read;
  MediaKind media;
};

// Every pattern starts with a different literal folder, so at most one pattern can match a given
// path.
constexpr std::array<Pattern, 12> kPatterns = {{
    {"songs/{id}.m4a", ReadAccess::kListener, MediaKind::kAudio},
    {"previews/{id}.wav", ReadAccess::kAddress, MediaKind::kAudio},
    {"covers/{id}.jpg", ReadAccess::kAddress, MediaKind::kImage},
    {"beats/{id}.mp3", ReadAccess::kAddress, MediaKind::kAudio},
    {"voiceMessages/{id}.m4a", ReadAccess::kAddress, MediaKind::kAudio},
    {"merchImages/{id}", ReadAccess::kAddress, MediaKind::kImage},
    {"tourFlyers/{uid}/{id}", ReadAccess::kAddress, MediaKind::kImage},
    {"profileImages/{uid}.jpg", ReadAccess::kAddress, MediaKind::kImage},
    {"community_profiles/{uid}.jpg", ReadAccess::kAddress, MediaKind::kImage},
    {"premiumHeaders/{uid}.jpg", ReadAccess::kAddress, MediaKind::kImage},
    {"premiumDrops/{uid}/{id}.jpg", ReadAccess::kPremium, MediaKind::kImage},
    {"studioDiaries/{uid}/{id}", ReadAccess::kPremium, MediaKind::kDiaryMedia},
}};

constexpr std::string_view kOwnerMark = "{uid}";
constexpr std::string_view kNameMark = "{id}";

// Splits on every '/' and keeps empty segments: "a//b" gives {"a", "", "b"}, "songs" gives
// {"songs"}.
std::vector<std::string_view> Segments(std::string_view text) {
  std::vector<std::string_view> segments;
  while (true) {
    const std::size_t slash = text.find('/');
    segments.push_back(text.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    text.remove_prefix(slash + 1);
  }
}

// The name a placeholder segment captures: `segment` without the pattern's suffix, which must
// leave at least one byte. nullopt when the segment does not fit.
std::optional<std::string_view> Capture(std::string_view pattern_segment, std::string_view mark,
                                        std::string_view segment) {
  // The suffix is whatever follows the mark, such as ".jpg" in "{uid}.jpg"; it is empty for a bare
  // "{id}".
  const std::string_view suffix = pattern_segment.substr(mark.size());
  // The `<=` demands at least one byte before the suffix, so "songs/.m4a" fails and a bare "{id}"
  // refuses an empty segment; the suffix comparison is case-sensitive.
  if (segment.size() <= suffix.size() || !segment.ends_with(suffix)) return std::nullopt;
  return segment.substr(0, segment.size() - suffix.size());
}

std::optional<StoragePlace> Match(const Pattern& pattern, std::string_view path) {
  const std::vector<std::string_view> wanted = Segments(pattern.text);
  const std::vector<std::string_view> actual = Segments(path);
  // Equal counts are required, so "songs/u1/s1.m4a" with three segments never matches the
  // two-segment "songs/{id}.m4a".
  if (wanted.size() != actual.size()) return std::nullopt;
  StoragePlace place{.read = pattern.read, .media = pattern.media};
  std::string_view name;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string_view segment = wanted[i];
    if (segment.starts_with(kOwnerMark)) {
      const std::optional<std::string_view> owner = Capture(segment, kOwnerMark, actual[i]);
      if (!owner) return std::nullopt;
      place.owner = std::string(*owner);
    } else if (segment.starts_with(kNameMark)) {
      const std::optional<std::string_view> captured = Capture(segment, kNameMark, actual[i]);
      if (!captured) return std::nullopt;
      name = *captured;
    } else if (segment != actual[i]) {
      return std::nullopt;
    }
  }
  // Only the final suffix is stripped, so "songs/a.b.m4a" gives the subject "a.b"; both kPremium
  // patterns contain {uid}, so a premium subject is always the owner's uid.
  if (place.read == ReadAccess::kListener) place.subject = std::string(name);
  if (place.read == ReadAccess::kPremium) place.subject = place.owner.value_or("");
  return place;
}

}  // namespace

std::optional<StoragePlace> FindStoragePlace(std::string_view path) {
  for (const Pattern& pattern : kPatterns) {
    // Returns the first pattern that matches; nullopt when none does.
    if (std::optional<StoragePlace> place = Match(pattern, path)) return place;
  }
  return std::nullopt;
}

}  // namespace lyravine::files
