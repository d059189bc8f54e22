// Who may write which object, and where clients may store objects at all. Who may read an object
// is decided by read_access.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "auth/caller.h"
#include "core/status.h"

namespace lyravine::files {

// Decides whether `caller` may create, overwrite or delete the object at `path` (already
// validated). `uploader` is the uid that stored the current object, nullopt when there is none.
// Service callers may do anything. Anyone else must be signed in (unauthenticated otherwise).
// The per-user folders (profileImages/{uid}.jpg, community_profiles/{uid}.jpg,
// premiumHeaders/{uid}.jpg, tourFlyers/{uid}/..., premiumDrops/{uid}/..., studioDiaries/{uid}/...)
// belong to that uid alone; any other object may be created by any signed-in user and then
// changed only by its uploader. Refusals are permission-denied.
Status CheckWrite(const auth::Caller& caller, std::string_view path,
                  const std::optional<std::string>& uploader);

// invalid-argument unless `path` (already validated) is one of the storage paths the product
// uses (storage_paths.h), so that clients cannot keep arbitrary files here. Service callers
// (operators, the demo seed) may store anywhere.
Status CheckStoragePath(const auth::Caller& caller, std::string_view path);

}  // namespace lyravine::files
