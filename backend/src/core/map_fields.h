// Reading one field of a document's fields: absent and mistyped fields read as nothing, which
// is how the service treats records that clients wrote.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace lyravine {

// The field's value, or null when the map has no such field.
inline const Value* FieldIn(const Map& fields, std::string_view name) {
  const auto found = fields.find(name);
  return found == fields.end() ? nullptr : &found->second;
}

// The field's text, or empty when it is absent or not text.
inline std::string TextIn(const Map& fields, std::string_view name) {
  const Value* value = FieldIn(fields, name);
  return value != nullptr && value->is_string() ? value->string() : std::string();
}

}  // namespace lyravine
