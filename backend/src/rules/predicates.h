// Building blocks the rules of every collection share.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"
#include "rules/rule_input.h"
#include "rules/rule_table.h"

namespace lyravine::rules {

// Predicates for the common cases.
Predicate Anyone();                    // also callers that are not signed in
Predicate SignedIn();                  // any signed-in user
Predicate CallerIs(std::string name);  // signed in as the user in wildcard `name`
Predicate AnyOf(Predicate a, Predicate b);
Predicate AllOf(Predicate a, Predicate b);

// True when `value` is the string `text`.
bool IsText(const Value* value, std::string_view text);
// True when the top-level `field` of the request's document (resource()) is the caller's uid.
bool FieldIsCaller(const RuleInput& in, std::string_view field);
// The text of a top-level field of `document`, "" when missing or not a string.
std::string_view TextField(const Document* document, std::string_view field);

// Support records: `users/{artist}/fans/{fan}` exists (any tier), or has tier "premium".
// `after` asks the state the current commit would leave.
bool IsSupporter(Lookup& lookup, std::string_view artist, std::string_view fan, bool after = false);
bool IsPremiumFan(Lookup& lookup, std::string_view artist, std::string_view fan,
                  bool after = false);

// True when the numeric top-level `field` went from before to after by exactly `delta`
// (a missing field counts as 0; a creation starts from 0).
bool StepsBy(const RuleInput& in, std::string_view field, int64_t delta);
// True when the numeric field moved by -1, 0 or +1.
bool StepsByAtMostOne(const RuleInput& in, std::string_view field);
// True when the numeric value at `field` (a dotted field path such as "counts.2") moved by
// exactly `delta`.
bool PathStepsBy(const RuleInput& in, std::string_view field, int64_t delta);

// True when the array `field` differs between before and after only by the presence of
// `element` (added or removed, the rest untouched in order). An unchanged array also counts;
// anything but an array (or nothing) afterwards does not.
bool ArrayTogglesOnly(const RuleInput& in, std::string_view field, const Value& element);
// True when the array `field` only lost elements (a subset of before, order kept).
bool ArrayOnlyShrinks(const RuleInput& in, std::string_view field);

}  // namespace lyravine::rules
