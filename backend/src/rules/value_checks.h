// Checks on single field values that the rules of every area share. Each takes the value a
// field lookup answered, nullptr when the field (or its document) is missing.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/document.h"
#include "core/value.h"

namespace lyravine::rules {

// A top-level field of `document`; nullptr when the document or the field is missing.
const Value* FieldOf(const Document* document, std::string_view field);

bool IsTrue(const Value* value);
bool IsFalse(const Value* value);
bool IsBoolean(const Value* value);
bool IsTimestamp(const Value* value);
bool IsTextValue(const Value* value);

// Optional fields: missing, or of the type.
bool IsBooleanOrAbsent(const Value* value);
bool IsTextOrAbsent(const Value* value);
bool IsTimestampOrAbsent(const Value* value);

// The most entries a list that clients write may hold (playlist and library songs, pinned
// songs, liked playlists); beyond it a list is taken as an attempt to break its readers.
inline constexpr std::size_t kMaxClientListEntries = 10000;

// Missing, or an array.
bool IsListOrAbsent(const Value* value);
// An array of at most `max_entries` strings.
bool IsListOfText(const Value* value, std::size_t max_entries = kMaxClientListEntries);

// True when `list` is an array holding the string `text`.
bool ListHolds(const Value* list, std::string_view text);

}  // namespace lyravine::rules
