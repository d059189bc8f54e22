// `users/{uid}.genres`, which the matches search reads and clients may not write: the union of
// the genres of the user's community profiles (`communities/{category}/users/{uid}`) over the
// categories in their order, each profile's list in its order. Every genre is trimmed of white
// space as the client's form trims it; empty ones are dropped, and a genre that differs from an
// earlier one only in case is left out, so the first spelling stays.
#pragma once

#include <string_view>
#include <vector>

#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::community {

// The union of the `genres` of `profiles` (given in category order); entries that are not text
// and `genres` that are not lists count as none.
Array ProfileGenresUnion(const std::vector<const Map*>& profiles);

// Brings `genres` of `users/{uid}` in line with the user's stored profiles, with service rights.
// It writes only when the union differs from what the record holds (a missing field counts as
// an empty list), and only while the version of the record it read stands; on a conflict it
// reads again, so a concurrent change of the record is kept. A missing user record is left
// alone: no record is made for a profile alone.
Status RefreshProfileGenres(docs::Database& database, std::string_view uid);

// Adds the trigger that runs RefreshProfileGenres whenever a community profile is written or
// deleted.
Status AddProfileGenresTrigger(functions::TriggerDispatcher& triggers);

}  // namespace lyravine::community
