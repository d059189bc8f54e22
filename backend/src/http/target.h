// Request targets: "/v1/documents/users/u%201?x=y" names the resource path "users/u 1".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/resource_path.h"
#include "core/status.h"

namespace lyravine::http {

// The path part of a request target, without the query string.
std::string_view TargetPath(std::string_view target);

// Splits `encoded` on "/" and percent-decodes each segment, so that an id may hold "/" as
// "%2F"; every decoded segment must be a valid id. Malformed escapes are invalid-argument.
Result<ResourcePath> DecodeResourcePath(std::string_view encoded);

// Decodes "%XX" escapes; a "%" without two hex digits after it is invalid-argument.
Result<std::string> PercentDecode(std::string_view text);

// The first `name` parameter of the target's query string, with "+" read as a space and
// percent-decoded; nullopt when absent, invalid-argument when badly escaped.
Result<std::optional<std::string>> QueryParameter(std::string_view target, std::string_view name);

}  // namespace lyravine::http
