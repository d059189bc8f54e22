/*
 * Implements the shared checks that the per-family rule files combine. Values come from the
 * request's before and after documents. Song ownership is looked up through the request's Lookup,
 * by joining a song id into a songs/ path and comparing that record's artistID.
 */
#include "rules/catalogue_checks.h"

#include <algorithm>

#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {

std::string JoinPath(std::initializer_list<std::string_view> segments) {
  std::string path;
  for (std::string_view segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

bool IsId(std::string_view id) { return !id.empty() && id.find('/') == std::string_view::npos; }

bool IsZero(const Value* value) {
  return value != nullptr && value->is_number() && value->number() == 0;
}

bool FieldIsParam(const RuleInput& in, std::string_view field, std::string_view param) {
  return IsText(in.Field(field), in.param(param));
}

const Array& Elements(const Value* list) {
  // A function-local static, so the returned reference outlives the call when the input is null or
  // not an array.
  static const Array kEmpty;
  return list != nullptr && list->is_array() ? list->array() : kEmpty;
}

Array Missing(const Value* from, const Value* to) {
  const Array& kept = Elements(to);
  Array missing;
  for (const Value& element : Elements(from)) {
    // Each element of from is tested on its own, so duplicates repeat: from s1, s2, s2 against s1
    // gives s2, s2.
    if (std::find(kept.begin(), kept.end(), element) == kept.end()) missing.push_back(element);
  }
  return missing;
}

bool ArrayOnlyGrows(const RuleInput& in, std::string_view field) {
  if (!IsListOfText(in.AfterField(field))) return false;
  const Array& before = Elements(in.BeforeField(field));
  const Array& after = Elements(in.AfterField(field));
  // The old list must be a prefix of the new one: s1 to s1, s2 passes, while s1 to s2, s1 fails.
  return after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
}

bool IsSongOf(Lookup& lookup, const Value& id, std::string_view artist, bool after) {
  if (!id.is_string() || !IsId(id.string())) return false;
  std::string path = JoinPath({"songs", id.string()});
  const Document* song = after ? lookup.GetAfter(path) : lookup.Get(path);
  return song != nullptr && TextField(song, "artistID") == artist;
}

bool RemovesOnlyCallersSongs(const RuleInput& in) {
  if (!in.signed_in() || !in.OnlyChanged({"songs"}) || !ArrayOnlyShrinks(in, "songs")) {
    return false;
  }
  Array removed = Missing(in.BeforeField("songs"), in.AfterField("songs"));
  // IsSongOf reads the state before the commit here, so a song deleted in the same batch still
  // counts as the caller's.
  return std::all_of(removed.begin(), removed.end(),
                     [&](const Value& id) { return IsSongOf(in.lookup, id, in.uid()); });
}

}  // namespace lyravine::rules
