// The CallerResolver of the service: checks "Bearer <ID token>" headers against the signing key
// and the stored accounts.
#pragma once

#include "auth/caller.h"
#include "auth/token_signer.h"
#include "core/clock.h"
#include "docs/database.h"

namespace lyravine::auth {

// "" gives Caller::Nobody(). A token must be well signed, unexpired, and its account must still
// exist and be enabled; otherwise the error is unauthenticated ("auth/invalid-id-token",
// "auth/user-token-expired") or permission-denied ("auth/user-disabled"). Every argument must
// outlive the resolver. The resolver reads one document per call and never blocks on hashing.
CallerResolver MakeCallerResolver(const TokenSigner& signer, docs::Database& database,
                                  Clock& clock);

}  // namespace lyravine::auth
