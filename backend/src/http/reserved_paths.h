// Top-level collections whose id starts with "__" belong to the service itself (accounts and
// other internal records). Clients never read, query, listen to or write them.
#pragma once

#include "core/resource_path.h"
#include "core/status.h"

namespace lyravine::http {

// permission-denied when `path` lies in a reserved collection; ok otherwise.
Status CheckNotReserved(const ResourcePath& path);

}  // namespace lyravine::http
