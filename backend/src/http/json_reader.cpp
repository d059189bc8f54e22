/*
 * Strict readers for request JSON, each returning either the value or an invalid-argument status
 * whose message starts with the place of the problem. Places are built up with Member and Element
 * as a reader descends. CheckObject is meant to run before Find, so that an unknown key is refused
 * before any member is read. The path readers first read a string, then hand it to the core
 * parsers and put the place in front of their messages.
 */
#include "http/json_reader.h"

#include <algorithm>
#include <limits>

#include "core/value_codec.h"

namespace lyravine::http {
namespace {

// Keys echoed in messages are cut so that a hostile request cannot make the answer huge.
constexpr std::size_t kMaxEchoedKeyBytes = 100;

// Used only in messages: the three numeric kinds all read as "a number", so integers and floats
// look alike to clients.
std::string_view TypeName(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// Expected(true, "query.limit", "a 64-bit integer") gives "query.limit: expected a 64-bit integer,
// got a boolean".
Status Expected(const nlohmann::json& json, std::string_view where, std::string_view what) {
  return ErrorAt(where, "expected " + std::string(what) + ", got " + std::string(TypeName(json)));
}

}  // namespace

std::string Member(std::string_view where, std::string_view key) {
  // At the top level there is no prefix, so Member("", "id") gives "id" rather than ".id".
  if (where.empty()) return std::string(key);
  return std::string(where) + "." + std::string(key);
}

// No such case for an empty place: Element("", 2) gives "[2]".
std::string Element(std::string_view where, std::size_t index) {
  return std::string(where) + "[" + std::to_string(index) + "]";
}

Status ErrorAt(std::string_view where, std::string_view message) {
  if (where.empty()) return InvalidArgument(std::string(message));
  return InvalidArgument(std::string(where) + ": " + std::string(message));
}

Status CheckObject(const nlohmann::json& json, std::string_view where,
                   std::initializer_list<std::string_view> allowed) {
  // An empty place is reported as "body", the request's top level.
  if (!json.is_object()) return Expected(json, where.empty() ? "body" : where, "an object");
  for (const auto& [key, value] : json.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      // Only the first unknown key is reported, and only its first kMaxEchoedKeyBytes bytes are
      // echoed.
      std::string shown = key.substr(0, kMaxEchoedKeyBytes);
      return ErrorAt(where.empty() ? "body" : where, "unknown key \"" + shown + "\"");
    }
  }
  return Status::Ok();
}

const nlohmann::json* Find(const nlohmann::json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

Result<std::string> ReadString(const nlohmann::json& json, std::string_view where) {
  if (!json.is_string()) return Expected(json, where, "a string");
  return json.get<std::string>();
}

Result<int64_t> ReadInteger(const nlohmann::json& json, std::string_view where) {
  // Signed integers pass as they are; unsigned ones only up to INT64_MAX, so 9223372036854775808
  // is refused instead of wrapping negative. Floats, even 3.0, are refused.
  if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<int64_t>();
  if (json.is_number_unsigned() &&
      json.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return static_cast<int64_t>(json.get<uint64_t>());
  }
  return Expected(json, where, "a 64-bit integer");
}

Result<bool> ReadBool(const nlohmann::json& json, std::string_view where) {
  if (!json.is_boolean()) return Expected(json, where, "a boolean");
  return json.get<bool>();
}

Status CheckArray(const nlohmann::json& json, std::string_view where) {
  if (!json.is_array()) return Expected(json, where, "an array");
  return Status::Ok();
}

Result<Value> ReadValue(const nlohmann::json& json, std::string_view where) {
  Result<Value> value = DecodeValue(json);
  if (!value.ok()) return ErrorAt(where, value.status().message());
  return value;
}

Result<FieldPath> ReadFieldPath(const nlohmann::json& json, std::string_view where) {
  LV_ASSIGN_OR_RETURN(std::string text, ReadString(json, where));
  // A string that does not parse keeps the parser's message, with the place put in front.
  Result<FieldPath> path = FieldPath::Parse(text);
  if (!path.ok()) return ErrorAt(where, path.status().message());
  return path;
}

Result<ResourcePath> ReadDocumentPath(const nlohmann::json& json, std::string_view where) {
  LV_ASSIGN_OR_RETURN(std::string text, ReadString(json, where));
  Result<ResourcePath> path = ResourcePath::ParseDocument(text);
  if (!path.ok()) return ErrorAt(where, path.status().message());
  return path;
}

// Differs from ReadDocumentPath only in calling ParseCollection.
Result<ResourcePath> ReadCollectionPath(const nlohmann::json& json, std::string_view where) {
  LV_ASSIGN_OR_RETURN(std::string text, ReadString(json, where));
  Result<ResourcePath> path = ResourcePath::ParseCollection(text);
  if (!path.ok()) return ErrorAt(where, path.status().message());
  return path;
}

}  // namespace lyravine::http
