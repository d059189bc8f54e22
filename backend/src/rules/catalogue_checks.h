// Checks that the rules of the catalogue's record families (songs, albums, playlists,
// libraries, tours, booking requests, merch) share: paths built from ids, list changes and
// whose song an id names.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/value.h"
#include "rules/rule_input.h"

namespace lyravine::rules {

// "a/b/c" from {"a", "b", "c"}.
std::string JoinPath(std::initializer_list<std::string_view> segments);

// An id taken from a field is used in a path only when it is one segment.
bool IsId(std::string_view id);

// True when `value` is the number 0.
bool IsZero(const Value* value);

// True when the top-level `field` of the request's document holds the wildcard `param`.
bool FieldIsParam(const RuleInput& in, std::string_view field, std::string_view param);

// The elements of an array value; empty for anything else.
const Array& Elements(const Value* list);

// The elements of `from` that `to` lacks.
Array Missing(const Value* from, const Value* to);

// The list `field` kept every element in place and at most gained some at its end, as a union
// leaves it.
bool ArrayOnlyGrows(const RuleInput& in, std::string_view field);

// True when the top-level copy of song `id` names `artist` as its artist; `after` asks the
// state the commit leaves.
bool IsSongOf(Lookup& lookup, const Value& id, std::string_view artist, bool after = false);

// A song's artist takes ids of their own songs out of `songs` of another user's library or
// playlist (song, album and account deletion) and changes nothing else. Song deletion sends the
// removal to every playlist of each adder, so a removal that finds nothing to remove passes too.
bool RemovesOnlyCallersSongs(const RuleInput& in);

}  // namespace lyravine::rules
