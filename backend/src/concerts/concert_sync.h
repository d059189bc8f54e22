// Keeps the concert document `tours/{tourId}` in step with the tour date
// `users/{artist}/tours/{tourId}` (concert_document.h): made with it, rewritten when it or the
// artist's name or genre changes, deleted with it.
#pragma once

#include <memory>
#include <string_view>

#include "concerts/city_geocoder.h"
#include "core/status.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::concerts {

// Brings `tours/{tourId}` in line with the artist's tour date as it stands now, with service
// rights: written only when its fields differ, deleted when the tour date is gone. The commit
// holds only while the tour date, the artist's record and the concert are as read (retried on a
// conflict), so a concurrent change is never overwritten by an older state. Tour ids are chosen
// by clients: a concert whose `artistID` names another artist is left alone
// (failed-precondition when this artist's tour date would take it over).
Status SyncConcert(docs::Database& database, const CityGeocoder& geocoder, std::string_view artist,
                   std::string_view tour_id);

// Runs SyncConcert for every tour date of `artist`.
Status SyncArtistConcerts(docs::Database& database, const CityGeocoder& geocoder,
                          std::string_view artist);

// Adds the triggers that run SyncConcert for every change of a tour date, and
// SyncArtistConcerts when an artist's `genre`, `artistName` or `name` changes.
Status AddConcertTriggers(functions::TriggerDispatcher& triggers,
                          const std::shared_ptr<const CityGeocoder>& geocoder);

}  // namespace lyravine::concerts
