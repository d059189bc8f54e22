/*
 * Answers simple questions about one field value of a document: whether it is present, of a given
 * kind, or a list within a size bound. Every check takes a possibly null pointer, as FieldOf hands
 * back, and reads null as an absent field, so the plain checks fail on it while the "OrAbsent"
 * checks pass.
 */
#include "rules/value_checks.h"

#include <algorithm>

#include "rules/predicates.h"

namespace lyravine::rules {

const Value* FieldOf(const Document* document, std::string_view field) {
  if (document == nullptr) return nullptr;
  auto it = document->fields.find(field);
  return it == document->fields.end() ? nullptr : &it->second;
}

// A missing field is neither true nor false: IsTrue and IsFalse both answer false for nullptr or a
// non-boolean value.
bool IsTrue(const Value* value) { return IsBoolean(value) && value->boolean(); }
bool IsFalse(const Value* value) { return IsBoolean(value) && !value->boolean(); }
bool IsBoolean(const Value* value) { return value != nullptr && value->is_boolean(); }
bool IsTimestamp(const Value* value) { return value != nullptr && value->is_timestamp(); }
bool IsTextValue(const Value* value) { return value != nullptr && value->is_string(); }

bool IsBooleanOrAbsent(const Value* value) { return value == nullptr || value->is_boolean(); }
bool IsTextOrAbsent(const Value* value) { return value == nullptr || value->is_string(); }
bool IsTimestampOrAbsent(const Value* value) { return value == nullptr || value->is_timestamp(); }

bool IsListOrAbsent(const Value* value) { return value == nullptr || value->is_array(); }

// An empty array passes, and the size bound is tested before any element is scanned.
bool IsListOfText(const Value* value, std::size_t max_entries) {
  return value != nullptr && value->is_array() && value->array().size() <= max_entries &&
         std::all_of(value->array().begin(), value->array().end(),
                     [](const Value& element) { return element.is_string(); });
}

bool ListHolds(const Value* list, std::string_view text) {
  if (list == nullptr || !list->is_array()) return false;
  return std::any_of(list->array().begin(), list->array().end(),
                     [&](const Value& element) { return IsText(&element, text); });
}

}  // namespace lyravine::rules
