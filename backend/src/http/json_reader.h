// Strict reading of request JSON: every helper names the place of a problem in its message, as
// in "writes[3].set: expected a string", so that clients can find the offending field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/field_path.h"
#include "core/resource_path.h"
#include "core/status.h"
#include "core/value.h"

namespace lyravine::http {

// The place of a member or element below `where`: "writes" + 3 gives "writes[3]", "query" +
// "limit" gives "query.limit".
std::string Member(std::string_view where, std::string_view key);
std::string Element(std::string_view where, std::size_t index);

// invalid-argument with "<where>: <message>".
Status ErrorAt(std::string_view where, std::string_view message);

// Requires a JSON object whose keys are all in `allowed`.
Status CheckObject(const nlohmann::json& json, std::string_view where,
                   std::initializer_list<std::string_view> allowed);

// The member `key` of an object already checked by CheckObject, or nullptr when absent.
const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);

// Typed readers of one JSON value found at `where`.
Result<std::string> ReadString(const nlohmann::json& json, std::string_view where);
Result<int64_t> ReadInteger(const nlohmann::json& json, std::string_view where);
Result<bool> ReadBool(const nlohmann::json& json, std::string_view where);
Status CheckArray(const nlohmann::json& json, std::string_view where);
Result<Value> ReadValue(const nlohmann::json& json, std::string_view where);
Result<FieldPath> ReadFieldPath(const nlohmann::json& json, std::string_view where);
Result<ResourcePath> ReadDocumentPath(const nlohmann::json& json, std::string_view where);
Result<ResourcePath> ReadCollectionPath(const nlohmann::json& json, std::string_view where);

}  // namespace lyravine::http
