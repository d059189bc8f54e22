/*
 * Implements the shared rule building blocks: predicate factories that wrap a check in a lambda,
 * text and support-record lookups, counter checks and array-change checks. The counter and array
 * checks read a field before and after the request through RuleInput and compare the two, treating
 * a missing field as 0 or as an empty list. Support records are found by building the
 * users/{artist}/fans/{fan} path and asking the lookup for the current or the after-commit state.
 */
#include "rules/predicates.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/field_path.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// A number as an exact integer when it is one; counters are integers.
std::optional<int64_t> CounterValue(const Value* value) {
  // A missing counter counts as 0, so a creation is measured from 0: absent before and 1 after is
  // a step of +1.
  if (value == nullptr) return 0;
  if (value->is_integer()) return value->integer();
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53: every integer below is exact
  // A double becomes an integer only when it is whole and within the limit, so 3.0 gives 3. 2.5,
  // larger values and non-numbers give nullopt, which fails every step check.
  if (value->is_double() && std::abs(value->as_double()) < kExactLimit &&
      std::trunc(value->as_double()) == value->as_double()) {
    return static_cast<int64_t>(value->as_double());
  }
  return std::nullopt;
}

bool Steps(const Value* before, const Value* after, int64_t delta) {
  const std::optional<int64_t> from = CounterValue(before);
  const std::optional<int64_t> to = CounterValue(after);
  // Both sides must be counters; a string or fractional value on either side fails, even when
  // delta is 0.
  return from && to && *to - *from == delta;
}

const Value* PathValue(const Document* document, std::string_view field) {
  if (document == nullptr) return nullptr;
  // An unparsable path yields nullptr, which Steps then counts as 0, like a missing field.
  Result<FieldPath> path = FieldPath::Parse(field);
  return path.ok() ? GetField(document->fields, *path) : nullptr;
}

const Array& ArrayOrEmpty(const Value* value) {
  // A function-local static, so the returned reference stays valid after the call; null and
  // non-array values read as empty.
  static const Array empty;
  return value != nullptr && value->is_array() ? value->array() : empty;
}

// True when `smaller` is `larger` with some elements left out, order kept.
bool IsSubsequence(const Array& smaller, const Array& larger) {
  std::size_t next = 0;
  for (const Value& element : larger) {
    // Greedy match: each element of larger advances at most one place in smaller. [a, c] in [a, b,
    // c] reaches 2 and holds; [c, a] reaches only 1, so a reorder fails.
    if (next < smaller.size() && smaller[next] == element) ++next;
  }
  return next == smaller.size();
}

bool WithoutElement(const Array& with, const Array& without, const Value& element) {
  Array rest;
  // Drops every occurrence of element: [a, b, a] without a leaves [b].
  for (const Value& value : with) {
    if (!(value == element)) rest.push_back(value);
  }
  return rest == without;
}

const Document* SupportRecord(Lookup& lookup, std::string_view artist, std::string_view fan,
                              bool after) {
  // An empty artist or fan yields no record, and no lookup is made.
  if (artist.empty() || fan.empty()) return nullptr;
  const std::string path = "users/" + std::string(artist) + "/fans/" + std::string(fan);
  return after ? lookup.GetAfter(std::string_view(path)) : lookup.Get(std::string_view(path));
}

}  // namespace

Predicate Anyone() {
  return [](const RuleInput&) { return true; };
}

Predicate SignedIn() {
  return [](const RuleInput& in) { return in.signed_in(); };
}

Predicate CallerIs(std::string name) {
  return [name = std::move(name)](const RuleInput& in) { return in.CallerIs(name); };
}

Predicate AnyOf(Predicate a, Predicate b) {
  return [a = std::move(a), b = std::move(b)](const RuleInput& in) { return a(in) || b(in); };
}

Predicate AllOf(Predicate a, Predicate b) {
  return [a = std::move(a), b = std::move(b)](const RuleInput& in) { return a(in) && b(in); };
}

bool IsText(const Value* value, std::string_view text) {
  return value != nullptr && value->is_string() && value->string() == text;
}

bool FieldIsCaller(const RuleInput& in, std::string_view field) {
  return in.signed_in() && IsText(in.Field(field), in.uid());
}

std::string_view TextField(const Document* document, std::string_view field) {
  if (document == nullptr) return {};
  auto it = document->fields.find(field);
  if (it == document->fields.end() || !it->second.is_string()) return {};
  return it->second.string();
}

bool IsSupporter(Lookup& lookup, std::string_view artist, std::string_view fan, bool after) {
  return SupportRecord(lookup, artist, fan, after) != nullptr;
}

bool IsPremiumFan(Lookup& lookup, std::string_view artist, std::string_view fan, bool after) {
  return TextField(SupportRecord(lookup, artist, fan, after), "tier") == "premium";
}

bool StepsBy(const RuleInput& in, std::string_view field, int64_t delta) {
  return Steps(in.BeforeField(field), in.AfterField(field), delta);
}

bool StepsByAtMostOne(const RuleInput& in, std::string_view field) {
  // These are three exact checks, so a non-integral value fails all of them.
  return StepsBy(in, field, -1) || StepsBy(in, field, 0) || StepsBy(in, field, 1);
}

bool PathStepsBy(const RuleInput& in, std::string_view field, int64_t delta) {
  return Steps(PathValue(in.before, field), PathValue(in.after, field), delta);
}

bool ArrayTogglesOnly(const RuleInput& in, std::string_view field, const Value& element) {
  if (!IsListOrAbsent(in.AfterField(field))) return false;
  const Array& before = ArrayOrEmpty(in.BeforeField(field));
  const Array& after = ArrayOrEmpty(in.AfterField(field));
  // An untouched array passes without looking at element.
  if (before == after) return true;
  // With before [a, u], after [a] and element u, removing u from before leaves [a], which equals
  // after, so the change counts as a removal.
  return WithoutElement(after, before, element) || WithoutElement(before, after, element);
}

bool ArrayOnlyShrinks(const RuleInput& in, std::string_view field) {
  if (!IsListOrAbsent(in.AfterField(field))) return false;
  // Before [s1, c1] and after [c1] passes. After [c1, s1] is a reorder and fails. A missing after
  // field reads as empty and passes.
  return IsSubsequence(ArrayOrEmpty(in.AfterField(field)), ArrayOrEmpty(in.BeforeField(field)));
}

}  // namespace lyravine::rules
