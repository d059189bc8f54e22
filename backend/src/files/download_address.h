// The download address of a stored object, as the file routes hand it out and as records that
// point at objects store it.
#pragma once

#include <string>
#include <string_view>

#include "files/object_metadata.h"

namespace lyravine::files {

// Where the file routes serve objects; the object's path follows as one encoded segment.
inline constexpr std::string_view kObjectsRoute = "/files/v1/o/";

// "<base>/files/v1/o/<path, every byte but the unreserved ones %XX-escaped>?token=<token>".
// `base` is "http://host:port" without a trailing "/".
std::string DownloadAddress(std::string_view base, const ObjectInfo& info);

// The same address with a grant (object_grants.h) in place of the token:
// "<base>/files/v1/o/<encoded path>?grant=<grant>".
std::string GrantedAddress(std::string_view base, std::string_view path, std::string_view grant);

}  // namespace lyravine::files
