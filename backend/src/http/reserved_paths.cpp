/*
 * Refuses any path whose first segment starts with "__". For example "__x/a" is refused, while
 * "users/__x" is allowed.
 */
#include "http/reserved_paths.h"

namespace lyravine::http {

Status CheckNotReserved(const ResourcePath& path) {
  if (!path.empty() && path.segments().front().starts_with("__")) {
    return Status(Code::kPermissionDenied,
                  "collections whose id starts with \"__\" are reserved for the service");
  }
  return Status::Ok();
}

}  // namespace lyravine::http
