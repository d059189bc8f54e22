/*
 * Builds the table of access rules and matches paths against it. Add checks each pattern and
 * stores it with its segment count. Find and FindCollection scan entries in the order added and
 * return the first match with its wildcard values. After a failed Add, status() holds that first
 * error.
 */
#include "rules/rule_table.h"

#include <algorithm>

namespace lyravine::rules {

void RuleTable::Add(Rule rule) {
  // The first error sticks, and later rules are dropped.
  if (!status_.ok()) return;
  Result<PathPattern> pattern = PathPattern::Parse(rule.pattern);
  if (!pattern.ok()) {
    status_ = pattern.status();
    return;
  }
  // Duplicates are judged on the exact pattern text.
  const bool repeated = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.rule.pattern == rule.pattern;
  });
  if (repeated) {
    status_ = InvalidArgument("the rules name \"" + rule.pattern + "\" twice");
    return;
  }
  // One more than the slash count: "users/{uid}/songs/{songId}" has 3 slashes, so 4 segments.
  const auto segments =
      static_cast<std::size_t>(std::count(rule.pattern.begin(), rule.pattern.end(), '/') + 1);
  entries_.push_back(Entry{std::move(rule), std::move(pattern).value(), segments});
}

std::optional<RuleTable::Match> RuleTable::Find(const ResourcePath& document) const {
  const std::size_t segments = document.segments().size();
  for (const Entry& entry : entries_) {
    if (entry.segments != segments) continue;
    std::optional<PathParams> params = entry.pattern.Match(document);
    // The first match wins, so the order of Add decides between overlapping patterns. `rule`
    // points into entries_, which a later Add may reallocate.
    if (params) return Match{&entry.rule, std::move(*params)};
  }
  return std::nullopt;
}

std::optional<RuleTable::Match> RuleTable::FindCollection(const ResourcePath& collection) const {
  // Collection "users/ava/songs" has 3 segments, and its documents have 4.
  const std::size_t segments = collection.segments().size() + 1;
  for (const Entry& entry : entries_) {
    if (entry.segments != segments) continue;
    std::optional<PathParams> params = entry.pattern.MatchCollection(collection);
    if (params) return Match{&entry.rule, std::move(*params)};
  }
  return std::nullopt;
}

std::vector<std::string> RuleTable::Patterns() const {
  std::vector<std::string> patterns;
  patterns.reserve(entries_.size());
  for (const Entry& entry : entries_) patterns.push_back(entry.rule.pattern);
  return patterns;
}

}  // namespace lyravine::rules
