/*
 * Refreshes the derived fields of public top-level playlists in pages, so that `playlistScore`
 * follows the songs' weekly scores. Each page is a query for `isPublic` equal to true, limited to
 * kPageSize. Each playlist in it goes through RefreshPlaylistDerivedFields, and a failure is
 * counted rather than stopping the run.
 */
#include "catalogue/playlist_score.h"

#include <string>
#include <utility>
#include <vector>

#include "catalogue/playlist_derived_fields.h"

namespace lyravine::catalogue {
namespace {

// Public playlists are read a page at a time, so that memory does not grow with the catalogue.
constexpr int64_t kPageSize = 500;

}  // namespace

Status RefreshPlaylistScores(docs::Database& database, Timestamp now) {
  query::Query page;
  LV_ASSIGN_OR_RETURN(page.collection, ResourcePath::ParseCollection("playlists"));
  query::Filter is_public;
  is_public.field = FieldPath({"isPublic"});
  is_public.value = Value(true);
  page.filters.push_back(std::move(is_public));
  page.limit = kPageSize;
  int failed = 0;
  Status first_failure = Status::Ok();
  while (true) {
    // A failed query, unlike a failed playlist, ends the run at once.
    LV_ASSIGN_OR_RETURN(std::vector<Document> playlists, database.RunQuery(page));
    for (const Document& playlist : playlists) {
      Status refreshed = RefreshPlaylistDerivedFields(database, playlist.path.id(), now);
      if (refreshed.ok()) continue;
      // Only the first failure is kept; later ones only raise the count.
      if (failed++ == 0) first_failure = std::move(refreshed);
    }
    // A short page is the last; a full final page costs one more, empty query.
    if (playlists.size() < static_cast<std::size_t>(kPageSize)) break;
    // The next page starts from the last id of this one.
    page.start = query::Cursor{{Value(playlists.back().path.id())}, false};
  }
  if (failed == 0) return Status::Ok();
  return Status(
      first_failure.code(),
      std::to_string(failed) + " playlist score(s) not refreshed; " + first_failure.message());
}

}  // namespace lyravine::catalogue
