// The JSON form of commits and batch reads on the wire, decoded into docs::Write and paths.
//
//   {"set": "path", "fields": {...}, "merge": true | ["a.b", ...], "transforms": [...],
//    "precondition": {...}}
//   {"update": "path", "fields": {"a.b": 1, ...}, "transforms": [...], "precondition": {...}}
//   {"delete": "path", "precondition": {...}}
//   {"verify": "path", "precondition": {"version": n} | {"exists": bool}}
//   transform: {"field": "a.b", "increment": n | "serverTimestamp": true | "arrayUnion": [...] |
//               "arrayRemove": [...] | "delete": true}
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "core/resource_path.h"
#include "core/status.h"
#include "docs/write.h"

namespace lyravine::http {

// Decodes one write found at `where`; invalid-argument names the offending place.
Result<docs::Write> DecodeWrite(const nlohmann::json& json, std::string_view where);

// The body of /v1/commit: {"writes": [...]} with at most limits::kMaxWritesPerCommit writes.
Result<std::vector<docs::Write>> ParseCommitRequest(const nlohmann::json& body);

// The body of /v1/batchGet: {"paths": [...]}, document paths only, at most
// limits::kMaxBatchGetPaths of them.
Result<std::vector<ResourcePath>> ParseBatchGetRequest(const nlohmann::json& body);

}  // namespace lyravine::http
