// Starting a listening party: the host moves it from "scheduled" to "live" in one commit,
// conditioned on the version read, together with a fresh voice token:
//
// - the party: `status` "live", `voice.token` 32 random characters of [A-Za-z0-9] (the other
//   `voice` fields stay);
// - `__partyVoice/{id}`: {token, partyId, issuedAt, expiresAt = issuedAt + 12 h}, the record the
//   voice relay checks a join's token against, out of every client's reach.
//
// Any signed-in user may read the token from the party record; the relay admits only the host
// side and admitted guests, so the token alone opens nothing. It ends with the party (the relay
// requires "live") or after 12 hours, whichever comes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"

namespace lyravine::parties {

inline constexpr int64_t kVoiceTokenLifetimeMicros = int64_t{12} * 3600 * 1000000;
inline constexpr std::size_t kVoiceTokenChars = 32;

// Starts `party_id` for `uid`. not-found "This party does not exist."; permission-denied "Only
// the host can start this party." for anyone but `artistID`; failed-precondition "This party is
// over." once ended or cancelled. A live party is a success that writes nothing.
Status StartParty(docs::Database& database, Clock& clock, const std::string& uid,
                  const std::string& party_id);

}  // namespace lyravine::parties
