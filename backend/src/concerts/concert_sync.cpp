/*
 * Keeps tours/{tourId} in step with users/{artist}/tours/{tourId}. SyncConcert reads the tour
 * date, the artist record and the concert in one GetAll. Writes then decides on nothing, a rewrite
 * or a delete. SyncConcert commits that together with checks that the tour date and artist record
 * are still at their read versions, and reads again on kAborted up to the service attempt limit.
 * SyncArtistConcerts repeats this for each tour date of one artist, and the two triggers call
 * these functions.
 */
#include "concerts/concert_sync.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "concerts/concert_document.h"
#include "core/limits.h"
#include "query/query.h"

namespace lyravine::concerts {
namespace {

// A write that carries only the read version as its precondition, so the whole commit is refused
// if this document changed after the read.
docs::Write Verify(const docs::DocumentRead& read) {
  docs::Write verify;
  verify.kind = docs::Write::Kind::kVerify;
  verify.path = read.path;
  verify.precondition.version = read.version;
  return verify;
}

// A missing or non-text `artistID` counts as another artist's.
bool BelongsTo(const Document& concert, std::string_view artist) {
  const auto owner = concert.fields.find("artistID");
  return owner != concert.fields.end() && owner->second.is_string() &&
         owner->second.string() == artist;
}

// The writes that bring the concert in line, or none when it already is.
Result<std::vector<docs::Write>> Writes(const docs::DocumentRead& tour,
                                        const docs::DocumentRead& artist,
                                        const docs::DocumentRead& concert,
                                        std::string_view artist_id, const CityGeocoder& geocoder) {
  std::vector<docs::Write> writes;
  // Another artist's concert is never touched: with the tour date gone there is nothing to do, and
  // with it present the sync fails rather than replace it.
  if (concert.document && !BelongsTo(*concert.document, artist_id)) {
    if (!tour.document) return writes;
    return FailedPrecondition(concert.path.ToString() +
                              " is another artist's concert; not replaced by " +
                              tour.path.ToString());
  }
  docs::Write write;
  write.path = concert.path;
  write.precondition.version = concert.version;
  if (!tour.document) {
    if (!concert.document) return writes;
    write.kind = docs::Write::Kind::kDelete;
  } else {
    LV_ASSIGN_OR_RETURN(
        write.fields,
        ConcertFields(tour.document->fields, artist.document ? &artist.document->fields : nullptr,
                      geocoder));
    // The fields are already equal, so no commit is made.
    if (concert.document && concert.document->fields == write.fields) return writes;
  }
  // The two checks and the write go in one commit, so the concert is never written from a tour
  // date or artist record that has since changed.
  writes.push_back(Verify(tour));
  writes.push_back(Verify(artist));
  writes.push_back(std::move(write));
  return writes;
}

// The user record's fields that concerts carry.
Map ArtistFields(const std::optional<Document>& user) {
  Map fields;
  if (!user) return fields;
  // Only these fields feed ConcertFields. A missing user gives an empty map, so creating or
  // deleting the record compares like adding or removing these fields.
  for (std::string_view name : {"genre", "artistName", "name"}) {
    if (const auto found = user->fields.find(name); found != user->fields.end()) {
      fields.emplace(std::string(name), found->second);
    }
  }
  return fields;
}

}  // namespace

Status SyncConcert(docs::Database& database, const CityGeocoder& geocoder, std::string_view artist,
                   std::string_view tour_id) {
  const std::string artist_path = "users/" + std::string(artist);
  LV_ASSIGN_OR_RETURN(ResourcePath tour_path,
                      ResourcePath::ParseDocument(artist_path + "/tours/" + std::string(tour_id)));
  LV_ASSIGN_OR_RETURN(ResourcePath artist_record, ResourcePath::ParseDocument(artist_path));
  LV_ASSIGN_OR_RETURN(ResourcePath concert_path,
                      ResourcePath::ParseDocument("tours/" + std::string(tour_id)));
  // Each attempt reads afresh and geocodes again.
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                        database.GetAll({tour_path, artist_record, concert_path}));
    LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes,
                        Writes(reads[0], reads[1], reads[2], artist, geocoder));
    if (writes.empty()) return Status::Ok();
    Result<docs::CommitResult> committed = database.Commit(std::move(writes));
    if (committed.ok()) return Status::Ok();
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return Status(Code::kAborted, tour_path.ToString() + " kept changing; concert not updated");
}

Status SyncArtistConcerts(docs::Database& database, const CityGeocoder& geocoder,
                          std::string_view artist) {
  query::Query tours;
  LV_ASSIGN_OR_RETURN(tours.collection,
                      ResourcePath::ParseCollection("users/" + std::string(artist) + "/tours"));
  LV_ASSIGN_OR_RETURN(std::vector<Document> found, database.RunQuery(tours));
  // Stops at the first failing tour date; later ones are not synced.
  for (const Document& tour : found) {
    LV_RETURN_IF_ERROR(SyncConcert(database, geocoder, artist, tour.path.id()));
  }
  return Status::Ok();
}

Status AddConcertTriggers(functions::TriggerDispatcher& triggers,
                          const std::shared_ptr<const CityGeocoder>& geocoder) {
  LV_RETURN_IF_ERROR(triggers.Add(
      "concertFromTourDate", "users/{uid}/tours/{tourId}",
      [geocoder](const functions::TriggerEvent& event, functions::FunctionContext& context) {
        return SyncConcert(context.database, *geocoder, event.params.at("uid"),
                           event.params.at("tourId"));
      }));
  return triggers.Add(
      "concertArtistFields", "users/{uid}",
      [geocoder](const functions::TriggerEvent& event, functions::FunctionContext& context) {
        // A change to any other field, such as a follower count, leaves every concert as it is and
        // runs no query.
        if (ArtistFields(event.before) == ArtistFields(event.after)) return Status::Ok();
        return SyncArtistConcerts(context.database, *geocoder, event.params.at("uid"));
      });
}

}  // namespace lyravine::concerts
