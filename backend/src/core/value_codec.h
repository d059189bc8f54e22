// The typed JSON form of values, shared by the wire and the stored documents.
//
//   null, true/false, "text", [..], {..}  as in JSON
//   12                                    integer (no fraction, no exponent; fits 64 bits)
//   1.5, 1.0, 2e10                        double (a fraction or an exponent)
//   {"$double": "NaN"|"Infinity"|"-Infinity"}
//   {"$timestamp": <microseconds since the epoch>}
//   {"$bytes": "<base64>"}
//   {"$map": {...}}                       a map whose only key starts with "$", kept literal
//
// Any other object with exactly one key starting with "$" is an error, so that a typo never
// turns into stored data silently.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/status.h"
#include "core/value.h"

namespace lyravine {

// Parses JSON text, refusing malformed text, invalid UTF-8 and nesting deeper than
// limits::kMaxJsonDepth. The message names the problem and the byte offset.
Result<nlohmann::json> ParseJson(std::string_view text);

// Converts parsed JSON to a value; refuses unknown "$" tags and values nested deeper than
// limits::kMaxValueDepth.
Result<Value> DecodeValue(const nlohmann::json& json);

// Decodes a document's fields: a JSON object in the typed form.
Result<Map> DecodeFields(const nlohmann::json& json);
Result<Map> DecodeFieldsText(std::string_view text);

// Appends the typed JSON text of a value or of a document's fields.
void AppendValue(std::string& out, const Value& value);
void AppendFields(std::string& out, const Map& fields);
std::string EncodeValue(const Value& value);
std::string EncodeFields(const Map& fields);

// Appends `text` as a JSON string literal with quotes.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace lyravine
