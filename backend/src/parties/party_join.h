// Admission to a live party. The host side (`artistID` and `coHostIDs`) is admitted with
// nothing written, and so is a guest who holds a participant record already, whose record stays
// as it is (a guest let speak keeps `canSpeak` after a reload). A new guest needs a ticket when
// the party has a price and a free seat (`participantCount`, missing = 0, below `peopleMax`);
// admitting them is one commit, conditioned on the versions read, so that concurrent joins never
// overfill the party and the counter always equals the guests' records:
//
// - listeningParties/{id}/participants/{uid}: role "fan", canSpeak and handRaised false,
//   joinedAt the commit time, displayName from the user record (when it has a name);
// - the party's `participantCount` + 1;
// - users/{uid}/participatedInParties/{id}: {joinedAt}.
#pragma once

#include <string>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::parties {

// Admits `uid` to `party_id`. not-found "This party does not exist."; failed-precondition "This
// party is not live.", "You need a ticket for this party." or "This party is full.".
Status JoinParty(docs::Database& database, const std::string& uid, const std::string& party_id);

}  // namespace lyravine::parties
