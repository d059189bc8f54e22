// Decoding the fields of stored documents. Every read and every commit decodes the documents it
// touches, the writer on its one thread, so this is the store's hottest path: a direct parser
// turns the typed JSON that EncodeFields wrote straight into values, without the JSON tree that
// DecodeFieldsText builds first. Anything it does not expect goes to DecodeFieldsText, whose
// answer, success or error, is then the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "core/value.h"

namespace lyravine::store {

// The same as DecodeFieldsText(text) for every text, several times faster for the text that
// EncodeFields writes.
Result<Map> DecodeStoredFields(std::string_view text);

// The typed JSON of `fields`, exactly as EncodeFields writes it, where the text of each
// top-level field whose value is the same as in `old_fields` (same types, same bits) is copied
// from `old_json`, the stored text of `old_fields`, instead of being encoded again: a small
// change of a large document costs what the change costs. Text that EncodeFields did not write
// is not trusted; then everything is encoded.
std::string EncodeFieldsOver(const Map& fields, const Map& old_fields, std::string_view old_json);

// The direct parser alone: the fields of `text` when it is well-formed typed JSON that needs
// none of the general decoder's care (repeated keys, numbers beyond 64-bit integers or double
// range, ...), else nullopt. It takes everything EncodeFields writes.
std::optional<Map> ParseFieldsDirectly(std::string_view text);

}  // namespace lyravine::store
