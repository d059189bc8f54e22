/*
 * Checks an access rule set against fixed tables of requests. Each TEST seeds a RuleCaseRunner
 * with a JSON map from document path to fields. It then hands ExpectAll a list of cases, each
 * naming the caller's uid, a request, the expected kAllowed or kDenied verdict and sometimes a
 * short note. The helpers near the top build the JSON bodies and one-write commits that the cases
 * reuse, so most denied cases differ from an allowed one by a single field, caller or path. The
 * four tests cover songs and albums, service-only counters and tracking records, playlists and
 * libraries, and charts, tours, booking requests and merch.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/rule_case_runner.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// ava and carol are artists; bob is a listener with a library, a playlist shared with carol and
// a booking request to ava; alice is a signed-in stranger to all of it.
constexpr std::string_view kSeed = R"({
  "users/ava": {"isArtist": true, "artistName": "Ava", "libraryID": "lib-ava",
                "allowsBookingRequests": true},
  "users/bob": {"libraryID": "lib-bob"},
  "users/carol": {"isArtist": true, "libraryID": "lib-carol", "allowsBookingRequests": false},
  "libraries/lib-bob": {"songs": ["s1", "c1"]},
  "libraries/lib-ava": {"songs": []},
  "songs/s1": {"songID": "s1", "artistID": "ava", "title": "One", "streams": 7},
  "users/ava/songs/s1": {"songID": "s1", "artistID": "ava", "title": "One", "streams": 7},
  "songs/s2": {"songID": "s2", "artistID": "ava", "albumID": "a1", "isInAlbum": true},
  "users/ava/songs/s2": {"songID": "s2", "artistID": "ava", "albumID": "a1"},
  "songs/c1": {"songID": "c1", "artistID": "carol"},
  "users/carol/songs/c1": {"songID": "c1", "artistID": "carol"},
  "users/ava/songs/s1/saved_by/bob": {"uid": "bob", "date_added": {"$timestamp": 1000}},
  "users/ava/songs/s1/playlists_from/bob": {"uid": "bob", "playlistID": ["p1"]},
  "users/ava/songs/s1/downloaded_by/bob": {},
  "albums/a1": {"albumID": "a1", "owner": "ava", "albumName": "First", "songs": ["s1"]},
  "users/ava/albums/a1": {"albumID": "a1", "owner": "ava", "albumName": "First",
                          "songs": ["s1"]},
  "users/ava/albums/a1/songs/x": {},
  "playlists/p1": {"id": "p1", "ownerUID": "bob", "name": "Mine", "members": ["bob", "carol"],
                   "songs": ["s1", "c1"], "isShared": true, "isPublic": false,
                   "likedBy": ["carol"], "likeCount": 1},
  "users/bob/playlists/p1": {"id": "p1", "owner": "bob", "name": "Mine", "songs": ["s1", "c1"],
                             "isShared": false, "isPublic": false},
  "users/bob/playlists/p1/songs/x": {},
  "playlists/p2": {"id": "p2", "ownerUID": "carol", "name": "Open", "members": ["carol"],
                   "songs": ["c1"], "isShared": false, "isPublic": true},
  "users/carol/playlists/p2": {"id": "p2", "owner": "carol", "name": "Open", "songs": ["c1"]},
  "users/bob/favorite_songs/s1": {},
  "charts/weekly/meta/info": {"latestWeek": "2026-W51"},
  "charts/weekly/2026-W51/GLOBAL": {"ranking": [{"songId": "s1", "score": 9}]},
  "artistCharts/weekly/2026-W51/GENRE_POP": {"ranking": [{"artistId": "ava", "score": 9}]},
  "tours/t1": {"geohash": "u33dc0", "latitude": 52.5, "longitude": 13.4},
  "users/ava/tours/t1": {"id": "t1", "artistID": "ava", "concertName": "Live"},
  "users/ava/received_booking_requests/b1": {"bookingID": "b1", "senderUID": "bob",
                                             "artistUID": "ava", "phone": "1"},
  "users/bob/sent_booking_requests/b1": {"bookingID": "b1", "senderUID": "bob",
                                         "artistUID": "ava", "phone": "1"},
  "users/ava/merch/m1": {"id": "m1", "uid": "ava", "title": "Shirt", "merchClicks": 3}
})";

// Chart counters as a fresh upload carries them: all zero, with an empty per-country map. NewSong
// embeds this object whole, and the first test refuses uploads that set streams or a nonzero
// weeklyScore over it.
constexpr std::string_view kStartMetrics =
    R"({"weeklyScore": 0, "weeklyStreams": 0, "weeklySaves": 0, "weeklyPlaylistAdds": 0,
        "weeklyShares": 0, "weeklyByCountry": {}})";

// A song record as the upload writes it; `extra` adds or overrides fields.
std::string NewSong(std::string_view artist, std::string_view id, std::string_view extra = "") {
  // Builds the body by concatenation and leaves the object open after chartMetrics so an extra can
  // follow. NewSong("ava", "s9") gives {"title": "New", "genre": "Pop", "artistID": "ava",
  // "songID": "s9", "streams": 0, "chartMetrics": {...the zeroed counters}}.
  std::string json = R"({"title": "New", "genre": "Pop", "artistID": ")" + std::string(artist) +
                     R"(", "songID": ")" + std::string(id) +
                     R"(", "streams": 0, "chartMetrics": )" + std::string(kStartMetrics);
  // Extra text is spliced in after a comma, so a key it repeats, such as "streams": 5, appears
  // after the original zero one rather than replacing it in the string.
  if (!extra.empty()) json += ", " + std::string(extra);
  // The closing brace is added on both paths, so an empty extra yields the base record unchanged.
  return json + "}";
}

// A booking request body with fixed location, date and phone. The sender and artist uids become
// senderUID and artistUID, which the booking cases vary one at a time against the bookingID.
std::string NewBooking(std::string_view id, std::string_view sender, std::string_view artist,
                       std::string_view extra = "") {
  // Unlike NewSong, the literal closes the object at once, so the common call without extra
  // returns a complete record.
  std::string json = R"({"bookingID": ")" + std::string(id) + R"(", "senderUID": ")" +
                     std::string(sender) + R"(", "artistUID": ")" + std::string(artist) +
                     R"(", "location": "Berlin", "date": "3.3.2027", "phone": "1"})";
  // Returning here keeps the pop_back below to the case where there is text to append.
  if (extra.empty()) return json;
  // Drops the final brace that the literal always ends with and reopens the object.
  // NewBooking("b9", "bob", "ava", "accepted": 1) ends as ..., "phone": "1", "accepted": 1}.
  json.pop_back();
  return json + ", " + std::string(extra) + "}";
}

// Builds a list request with one array-contains filter. This is the shape the playlist cases use
// to ask for playlists whose members include one uid. json_value is JSON text, so a string needs
// its own quotes, as in R"("carol")".
Request ListContaining(std::string_view collection, std::string_view field,
                       std::string_view json_value) {
  query::Query query;
  query.collection = P(collection);
  // Only this filter is added, with no ordering or limit, so the rules judge the list by this one
  // condition. The same filter succeeds for carol and fails for alice.
  query.filters.push_back(query::Filter{F(field), query::Operator::kArrayContains, V(json_value)});
  return ListRequest{std::move(query)};
}

// One-write commits of the transforms the flows use.
Request AddToList(std::string_view path, std::string_view field, std::string_view json_array) {
  // Each helper puts exactly one write in its own commit, so a case tests one transform alone.
  // Cases that pair writes, as in the like toggle or album batches, build an explicit Commit list
  // instead.
  return Commit({ArrayUnion(path, field, json_array)});
}
Request RemoveFromList(std::string_view path, std::string_view field, std::string_view json_array) {
  return Commit({ArrayRemove(path, field, json_array)});
}
// The amount is passed through as given, which lets the merch cases try 1, 2 and -1 on
// merchClicks. Of these, only a step of 1 from a non-owner is allowed.
Request Add(std::string_view path, std::string_view field, int64_t by) {
  return Commit({Increment(path, field, by)});
}

// The like toggle: the caller moves in or out of `likedBy` and `likeCount` moves by `step`.
Request Like(std::string_view playlist, std::string_view who, bool like, int64_t step) {
  // Wraps the uid in a one-element JSON array, the form the array transforms take. For example,
  // who "alice" becomes ["alice"].
  std::string user = R"([")" + std::string(who) + R"("])";
  // Liking adds the uid to likedBy and unliking removes it. The counter change is chained onto
  // this same write below, not sent as a second write.
  docs::Write write =
      like ? ArrayUnion(playlist, "likedBy", user) : ArrayRemove(playlist, "likedBy", user);
  // Both field changes travel in one commit. The cases allow a like with step 1 and an unlike with
  // step -1. They deny a mismatched step (2 on a like, +1 on an unlike), a likedBy change without
  // the count, a count change without likedBy, and liking on another uid's behalf.
  return Commit(
      {Transform(std::move(write), "likeCount", docs::FieldTransform::Kind::kIncrement, step)});
}

// Saver record for alice. Its uid matches the document id it is written under. Writing it under
// bob's id, with a different uid, or with an extra field is denied.
constexpr std::string_view kSaver = R"({"uid": "alice", "date_added": {"$timestamp": 5}})";
// Owner's copy of a new playlist p9. It names its owner in owner and carries no members or songs,
// unlike the top-level copy.
constexpr std::string_view kPlaylistOwnCopy =
    R"({"id": "p9", "name": "Road", "owner": "alice", "createdAt": {"$timestamp": 5},
        "isShared": false, "isPublic": false})";
// Top-level copy of the same playlist, using ownerUID instead of owner, with only the creator in
// members and an empty song list. The cases allow it when committed with the owner's copy, and
// deny it alone or with extra members or a preset likeCount.
constexpr std::string_view kPlaylistTopCopy =
    R"({"id": "p9", "name": "Road", "ownerUID": "alice", "members": ["alice"], "songs": [],
        "createdAt": {"$timestamp": 5}, "isShared": false, "isPublic": false})";

// Covers songs, saver, playlist-add and download records, and albums. In kSeed, ava owns s1, s2
// and album a1 while carol owns c1, and the cross-owner cases depend on that split.
TEST(CatalogueRulesTest, AllowsExactlyTheCatalogueFlows) {
  // kSeed pairs each top-level song and album with a copy under users/<artist>, so the table can
  // check the same action on both paths.
  RuleCaseRunner runner(kSeed);
  // One upload body is reused across paths, so its cases differ only in caller and path. For
  // example, bob writing it under users/bob/songs is denied because its artistID is ava.
  const std::string new_s9 = NewSong("ava", "s9");
  // Each row gives caller uid, request, expected verdict and an optional note. Rows with an empty
  // caller probe requests made without a signed-in user, as the later merch note "signed-out view"
  // labels them.
  runner.ExpectAll({
      // Songs, top-level copy.
      {"", Get("songs/s1"), kAllowed},
      {"", ListWhere("songs", "artistID", R"("ava")"), kAllowed},
      {"ava", Create("songs/s9", new_s9), kAllowed, "upload"},
      {"", Create("songs/s9", new_s9), kDenied},
      {"bob", Create("songs/s9", new_s9), kDenied, "artistID is not the writer"},
      {"ava", Create("songs/s9", NewSong("ava", "s8")), kDenied, "songID is not the id"},
      {"ava", Create("songs/s9", NewSong("ava", "s9", R"("streams": 5)")), kDenied},
      {"ava", Create("songs/s9", NewSong("ava", "s9", R"("chartMetrics": {"weeklyScore": 3})")),
       kDenied},
      {"ava", Create("songs/s9", NewSong("ava", "s9", R"("preRelease": false)")), kDenied},
      {"ava", Change("songs/s1", R"({"title": "Two"})"), kDenied, "songs are never edited"},
      {"ava", Add("songs/s1", "streams", 1), kDenied},
      {"ava", Remove("songs/s1"), kAllowed},
      {"bob", Remove("songs/s1"), kDenied},
      {"", Remove("songs/s1"), kDenied},
      // Songs, the artist's copy.
      {"", Get("users/ava/songs/s1"), kAllowed},
      {"", List("users/ava/songs"), kAllowed},
      {"ava", Create("users/ava/songs/s9", new_s9), kAllowed},
      {"bob", Create("users/ava/songs/s9", new_s9), kDenied},
      {"bob", Create("users/bob/songs/s9", new_s9), kDenied, "artistID is ava"},
      {"ava", Change("users/ava/songs/s1", R"({"title": "Two"})"), kDenied},
      {"ava", Remove("users/ava/songs/s1"), kAllowed},
      {"bob", Remove("users/ava/songs/s1"), kDenied},
      // Saver records.
      {"bob", Get("users/ava/songs/s1/saved_by/bob"), kAllowed},
      {"ava", List("users/ava/songs/s1/saved_by"), kAllowed, "dashboard count"},
      {"alice", Get("users/ava/songs/s1/saved_by/bob"), kDenied},
      {"alice", List("users/ava/songs/s1/saved_by"), kDenied},
      {"", Get("users/ava/songs/s1/saved_by/bob"), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/alice", kSaver), kAllowed},
      {"", Create("users/ava/songs/s1/saved_by/alice", kSaver), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/bob", kSaver), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/alice", R"({"uid": "bob"})"), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/alice", R"({"uid": "alice", "n": 1})"),
       kDenied},
      {"alice", Create("users/ava/songs/nope/saved_by/alice", kSaver), kDenied, "no such song"},
      {"bob", Create("users/ava/songs/s1/saved_by/bob", R"({"uid": "bob"})"), kAllowed, "again"},
      {"bob", Remove("users/ava/songs/s1/saved_by/bob"), kAllowed, "favourite removal"},
      {"ava", Remove("users/ava/songs/s1/saved_by/bob"), kAllowed, "account deletion"},
      {"alice", Remove("users/ava/songs/s1/saved_by/bob"), kDenied},
      // Playlist-add records.
      {"bob", Get("users/ava/songs/s1/playlists_from/bob"), kAllowed},
      {"alice", Get("users/ava/songs/s1/playlists_from/alice"), kAllowed, "absent, own"},
      {"ava", List("users/ava/songs/s1/playlists_from"), kAllowed},
      {"alice", List("users/ava/songs/s1/playlists_from"), kDenied},
      {"", Get("users/ava/songs/s1/playlists_from/bob"), kDenied},
      {"alice",
       Create("users/ava/songs/s1/playlists_from/alice",
              R"({"playlistID": ["p9"], "uid": "alice"})"),
       kAllowed},
      {"alice",
       Create("users/ava/songs/s1/playlists_from/alice",
              R"({"playlistID": ["p8", "p9"], "uid": "alice"})"),
       kDenied},
      {"bob", AddToList("users/ava/songs/s1/playlists_from/bob", "playlistID", R"(["p3"])"),
       kAllowed},
      {"bob", RemoveFromList("users/ava/songs/s1/playlists_from/bob", "playlistID", R"(["p1"])"),
       kDenied},
      {"alice", AddToList("users/ava/songs/s1/playlists_from/bob", "playlistID", R"(["p3"])"),
       kDenied},
      {"bob", Change("users/ava/songs/s1/playlists_from/bob", R"({"uid": "alice"})"), kDenied},
      {"ava", Remove("users/ava/songs/s1/playlists_from/bob"), kAllowed},
      {"bob", Remove("users/ava/songs/s1/playlists_from/bob"), kAllowed},
      {"alice", Remove("users/ava/songs/s1/playlists_from/bob"), kDenied},
      // Download records.
      {"ava", List("users/ava/songs/s1/downloaded_by"), kAllowed},
      {"bob", Get("users/ava/songs/s1/downloaded_by/bob"), kDenied},
      {"bob", Create("users/ava/songs/s1/downloaded_by/bob", "{}"), kDenied},
      {"ava", Remove("users/ava/songs/s1/downloaded_by/bob"), kAllowed},
      {"bob", Remove("users/ava/songs/s1/downloaded_by/bob"), kDenied},
      // Albums, both copies.
      {"", Get("albums/a1"), kAllowed},
      {"", List("users/ava/albums"), kAllowed},
      {"ava", Create("albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"), kAllowed},
      {"bob", Create("albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"), kDenied},
      {"ava", Create("albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": ["s1"]})"),
       kDenied},
      {"ava", Create("users/ava/albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"),
       kAllowed},
      {"bob", Create("users/ava/albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"),
       kDenied},
      {"ava", AddToList("albums/a1", "songs", R"(["s2"])"), kAllowed},
      {"ava", AddToList("users/ava/albums/a1", "songs", R"(["s2"])"), kAllowed},
      {"ava", AddToList("albums/a1", "songs", R"(["c1"])"), kDenied, "carol's song"},
      {"ava", AddToList("albums/a1", "songs", R"(["nope"])"), kDenied},
      {"ava", RemoveFromList("albums/a1", "songs", R"(["s1"])"), kDenied},
      {"ava", Change("albums/a1", R"({"albumName": "Second"})"), kDenied},
      {"bob", AddToList("albums/a1", "songs", R"(["s2"])"), kDenied},
      {"bob", AddToList("users/ava/albums/a1", "songs", R"(["s2"])"), kDenied},
      {"ava",
       Commit({Set("songs/s9", NewSong("ava", "s9", R"("albumID": "a1")")),
               ArrayUnion("albums/a1", "songs", R"(["s9"])")}),
       kAllowed, "song and album in one commit"},
      {"ava", Remove("albums/a1"), kAllowed},
      {"ava", Remove("users/ava/albums/a1"), kAllowed},
      {"bob", Remove("albums/a1"), kDenied},
      {"bob", Remove("users/ava/albums/a1"), kDenied},
      // Documents under an owner's album copy.
      {"ava", List("users/ava/albums/a1/songs"), kAllowed},
      {"bob", List("users/ava/albums/a1/songs"), kDenied},
      {"ava", Create("users/ava/albums/a1/songs/y", "{}"), kDenied},
      {"ava", Remove("users/ava/albums/a1/songs/x"), kAllowed},
      {"bob", Remove("users/ava/albums/a1/songs/x"), kDenied},
      // Album deletion: one batch, the songs' ids leave their savers' libraries with it.
      {"ava",
       Commit({Delete("albums/a1"), Delete("users/ava/albums/a1"), Delete("songs/s1"),
               Delete("users/ava/songs/s1"),
               ArrayRemove("libraries/lib-bob", "songs", R"(["s1"])")}),
       kAllowed},
  });
}

// Uses its own seed with chart fields on s1 and two record kinds, interactionMarks and chartWeeks.
// No caller in this table may read, list, create, change or delete either kind.
TEST(CatalogueRulesTest, KeepsCountersAndTrackingRecordsForTheService) {
  // Unlike kSeed, this library carries an owner field. The top-level s1 holds chartMetrics for
  // week 2026-W51, matching the chartWeeks record for s1.
  RuleCaseRunner runner(R"({
    "users/ava": {"isArtist": true, "libraryID": "lib-ava"},
    "libraries/lib-ava": {"songs": [], "owner": "ava"},
    "songs/s1": {"songID": "s1", "artistID": "ava", "streams": 7,
                 "chartMetrics": {"week": "2026-W51", "weeklyScore": 1}},
    "users/ava/songs/s1": {"songID": "s1", "artistID": "ava", "streams": 7},
    "interactionMarks/ava/songs/s1": {"saveWeek": "2026-W51"},
    "chartWeeks/2026-W51/songs/s1": {"songId": "s1", "weeklyScore": 1}
  })");
  // Every write to streams or chartMetrics is denied, even for the song's artist, whether it sets
  // a full value, a dotted field path or an empty map. The only allowed rows are the library read
  // and the save into it.
  runner.ExpectAll({
      {"ava", Change("songs/s1", R"({"streams": 8})"), kDenied, "the artist's own song"},
      {"ava", Change("songs/s1", R"({"chartMetrics.weeklyScore": 99})"), kDenied},
      {"ava", Change("songs/s1", R"({"chartMetrics": {}})"), kDenied},
      {"ava", Change("users/ava/songs/s1", R"({"streams": 8})"), kDenied},
      {"ava", Get("libraries/lib-ava"), kAllowed, "the library the trigger made"},
      {"ava", AddToList("libraries/lib-ava", "songs", R"(["s1"])"), kAllowed},
      {"ava", Get("interactionMarks/ava/songs/s1"), kDenied, "even the user it marks"},
      {"ava", List("interactionMarks/ava/songs"), kDenied},
      {"ava", Create("interactionMarks/ava/songs/s2", "{}"), kDenied},
      {"ava", Change("interactionMarks/ava/songs/s1", R"({"saveWeek": ""})"), kDenied},
      {"ava", Remove("interactionMarks/ava/songs/s1"), kDenied},
      {"", Get("chartWeeks/2026-W51/songs/s1"), kDenied},
      {"ava", Get("chartWeeks/2026-W51/songs/s1"), kDenied, "even the song's artist"},
      {"ava", List("chartWeeks/2026-W51/songs"), kDenied},
      {"ava", Change("chartWeeks/2026-W51/songs/s1", R"({"weeklyScore": 99})"), kDenied},
      {"ava", Create("chartWeeks/2026-W51/songs/s2", "{}"), kDenied},
      {"ava", Remove("chartWeeks/2026-W51/songs/s1"), kDenied},
  });
}

// Playlist, library and favourite cases. In kSeed, bob owns p1 with carol as member and liker,
// carol owns the public p2, and alice belongs to neither.
TEST(CatalogueRulesTest, AllowsExactlyThePlaylistAndLibraryFlows) {
  RuleCaseRunner runner(kSeed);
  // The rows split fields by role. Members add songs, reorder them and may set isShared to true
  // but not back to false. Only the owner changes isPublic. No rename in the table is allowed. An
  // artist may only remove their own song ids from others' playlists and libraries, one id at a
  // time.
  runner.ExpectAll({
      // Top-level playlists: opened by code, listed when public or edited by the caller.
      {"", Get("playlists/p1"), kAllowed, "the code opens it"},
      {"", ListWhere("playlists", "isPublic", "true"), kAllowed},
      {"carol", ListContaining("playlists", "members", R"("carol")"), kAllowed},
      {"bob", ListWhere("playlists", "ownerUID", R"("bob")"), kAllowed},
      {"alice", List("playlists"), kDenied, "not only public ones"},
      {"alice", ListContaining("playlists", "members", R"("carol")"), kDenied, "not own"},
      {"alice",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9", kPlaylistTopCopy)}),
       kAllowed},
      {"alice", Create("playlists/p9", kPlaylistTopCopy), kDenied, "no owner's copy"},
      {"bob",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9", kPlaylistTopCopy)}),
       kDenied},
      {"alice",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9",
                   R"({"id": "p9", "ownerUID": "alice", "members": ["alice", "bob"]})")}),
       kDenied},
      {"alice",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9",
                   R"({"id": "p9", "ownerUID": "alice", "members": ["alice"], "likeCount": 9})")}),
       kDenied},
      {"carol", AddToList("playlists/p1", "songs", R"(["s2"])"), kAllowed, "member adds"},
      {"carol", Change("playlists/p1", R"({"songs": ["c1", "s1"]})"), kAllowed, "reorder"},
      {"bob", Change("playlists/p1", R"({"isPublic": true})"), kAllowed},
      {"carol", AddToList("playlists/p1", "members", R"(["carol"])"), kAllowed, "copy code"},
      {"alice", AddToList("playlists/p1", "songs", R"(["s2"])"), kDenied},
      {"alice", Change("playlists/p1", R"({"isPublic": true})"), kDenied},
      {"carol", Change("playlists/p1", R"({"ownerUID": "carol"})"), kDenied},
      {"carol", Change("playlists/p1", R"({"name": "Ours"})"), kDenied},
      {"carol", Change("playlists/p1", R"({"isPublic": true})"), kDenied, "the owner's choice"},
      {"carol", Change("playlists/p1", R"({"isShared": true})"), kAllowed, "copy code"},
      {"carol", Change("playlists/p1", R"({"isShared": false})"), kDenied},
      {"carol", Change("playlists/p1", R"({"songs": "s1"})"), kDenied, "not a list"},
      {"carol", Change("playlists/p1", R"({"songs": [1, 2]})"), kDenied, "not song ids"},
      {"bob", Change("playlists/p1", R"({"songs": {"a": 1}})"), kDenied, "not a list"},
      {"bob", Change("playlists/p1", R"({"isPublic": "yes"})"), kDenied},
      {"carol", Change("playlists/p1", R"({"members": "carol"})"), kDenied, "not a list"},
      {"alice", AddToList("playlists/p1", "members", R"(["alice"])"), kAllowed, "join"},
      {"", AddToList("playlists/p1", "members", R"([""])"), kDenied},
      {"alice", AddToList("playlists/p1", "members", R"(["dave"])"), kDenied},
      {"carol", RemoveFromList("playlists/p1", "members", R"(["carol"])"), kAllowed, "leave"},
      {"carol", RemoveFromList("playlists/p1", "members", R"(["bob"])"), kDenied},
      {"alice", Like("playlists/p1", "alice", true, 1), kAllowed},
      {"alice", Like("playlists/p1", "alice", true, 2), kDenied},
      {"alice", AddToList("playlists/p1", "likedBy", R"(["alice"])"), kDenied, "no count"},
      {"alice", Add("playlists/p1", "likeCount", 1), kDenied, "no like"},
      {"alice", Like("playlists/p1", "bob", true, 1), kDenied},
      {"carol", Like("playlists/p1", "carol", false, -1), kAllowed},
      {"carol", Like("playlists/p1", "carol", false, 1), kDenied},
      {"", Like("playlists/p1", "", true, 1), kDenied},
      {"ava", RemoveFromList("playlists/p1", "songs", R"(["s1"])"), kAllowed, "artist clears"},
      {"ava", RemoveFromList("playlists/p2", "songs", R"(["s1"])"), kAllowed, "nothing to clear"},
      {"ava", RemoveFromList("playlists/p1", "songs", R"(["c1"])"), kDenied, "carol's song"},
      {"ava", AddToList("playlists/p1", "songs", R"(["s2"])"), kDenied},
      {"bob", Remove("playlists/p1"), kAllowed},
      {"carol", Remove("playlists/p1"), kDenied, "members leave, owners delete"},
      {"", Remove("playlists/p1"), kDenied},
      // The owner's copy.
      {"bob", List("users/bob/playlists"), kAllowed},
      {"ava", List("users/bob/playlists"), kDenied, "the codes of private playlists"},
      {"carol", List("users/bob/playlists"), kDenied},
      {"bob", Get("users/bob/playlists/p1"), kAllowed},
      {"carol", Get("users/bob/playlists/p1"), kAllowed, "member"},
      {"alice", Get("users/bob/playlists/p1"), kDenied},
      {"", Get("users/bob/playlists/p1"), kDenied},
      {"bob", Change("users/bob/playlists/p1", R"({"songs": "s1"})"), kDenied, "not a list"},
      {"", List("users/bob/playlists"), kDenied},
      {"alice", Create("users/alice/playlists/p9", kPlaylistOwnCopy), kAllowed},
      {"bob", Create("users/alice/playlists/p9", kPlaylistOwnCopy), kDenied},
      {"alice", Create("users/alice/playlists/p8", kPlaylistOwnCopy), kDenied, "id mismatch"},
      {"bob", Change("users/bob/playlists/p1", R"({"isPublic": true})"), kAllowed},
      {"bob", Change("users/bob/playlists/p1", R"({"name": "Other"})"), kDenied},
      {"carol", AddToList("users/bob/playlists/p1", "songs", R"(["s2"])"), kAllowed, "member"},
      {"carol", RemoveFromList("users/bob/playlists/p1", "songs", R"(["s1"])"), kDenied,
       "ava's song"},
      {"alice", AddToList("users/bob/playlists/p1", "songs", R"(["s2"])"), kDenied},
      {"alice", AddToList("users/bob/playlists/p1", "members", R"(["alice"])"), kAllowed},
      {"alice", AddToList("users/bob/playlists/p1", "members", R"(["dave"])"), kDenied},
      {"ava", RemoveFromList("users/bob/playlists/p1", "songs", R"(["s1"])"), kAllowed},
      {"ava", RemoveFromList("users/bob/playlists/p1", "songs", R"(["c1"])"), kDenied},
      {"bob", Remove("users/bob/playlists/p1"), kAllowed},
      {"carol", Remove("users/bob/playlists/p1"), kDenied},
      // Documents under an owner's playlist copy, and the deletion batch.
      {"bob", List("users/bob/playlists/p1/songs"), kAllowed},
      {"alice", List("users/bob/playlists/p1/songs"), kDenied},
      {"bob", Create("users/bob/playlists/p1/songs/y", "{}"), kDenied},
      {"alice", Remove("users/bob/playlists/p1/songs/x"), kDenied},
      {"bob",
       Commit({Delete("users/bob/playlists/p1/songs/x"), Delete("users/bob/playlists/p1"),
               Delete("playlists/p1")}),
       kAllowed},
      // Libraries.
      {"bob", Get("libraries/lib-bob"), kAllowed},
      {"bob", Get("libraries/lib-ava"), kDenied},
      {"alice", Get("libraries/lib-bob"), kDenied},
      {"bob", Change("libraries/lib-bob", R"({"songs": "s1"})"), kDenied, "not a list"},
      {"bob", List("libraries"), kDenied},
      {"", Get("libraries/lib-bob"), kDenied},
      {"bob", AddToList("libraries/lib-bob", "songs", R"(["s2"])"), kAllowed, "save"},
      {"bob", RemoveFromList("libraries/lib-bob", "songs", R"(["c1"])"), kAllowed, "feed removal"},
      {"bob", Change("libraries/lib-bob", R"({"owner": "bob"})"), kDenied},
      {"alice", AddToList("libraries/lib-bob", "songs", R"(["s2"])"), kDenied},
      {"ava", RemoveFromList("libraries/lib-bob", "songs", R"(["s1"])"), kAllowed, "artist clears"},
      {"ava", RemoveFromList("libraries/lib-bob", "songs", R"(["s1", "c1"])"), kDenied},
      {"ava", RemoveFromList("libraries/lib-bob", "songs", R"(["c1"])"), kDenied},
      {"ava", AddToList("libraries/lib-bob", "songs", R"(["s2"])"), kDenied},
      {"ava", Change("libraries/lib-bob", R"({"songs": ["c1", "s1"]})"), kDenied, "reorder"},
      {"bob", Create("libraries/lib-new", R"({"songs": []})"), kDenied, "the backend's"},
      {"bob", Remove("libraries/lib-bob"), kAllowed, "account deletion"},
      {"alice", Remove("libraries/lib-bob"), kDenied},
      // Favourite marks.
      {"bob", List("users/bob/favorite_songs"), kAllowed},
      {"alice", List("users/bob/favorite_songs"), kDenied},
      {"", List("users/bob/favorite_songs"), kDenied},
      {"bob", Create("users/bob/favorite_songs/s2", "{}"), kAllowed},
      {"alice", Create("users/bob/favorite_songs/s2", "{}"), kDenied},
      {"bob", Remove("users/bob/favorite_songs/s1"), kAllowed},
      {"alice", Remove("users/bob/favorite_songs/s1"), kDenied},
  });
}

// Chart, tour, booking and merch cases. In kSeed, ava allows booking requests and carol does not,
// which the send cases depend on.
TEST(CatalogueRulesTest, AllowsExactlyTheChartTourBookingAndMerchFlows) {
  RuleCaseRunner runner(kSeed);
  // The same body is used for both copies of a sent request, so the artist's received copy and the
  // sender's sent copy match field for field.
  const std::string b9_to_ava = NewBooking("b9", "bob", "ava");
  // The decision field accepted takes 0, 1 or 2 in the allowed rows, and 3 is denied. Merch may
  // only be created with merchClicks at 0, and afterwards anyone but its owner may raise it by
  // exactly one per commit.
  runner.ExpectAll({
      // Charts and concerts: read by everyone, written by nobody but the backend.
      {"", Get("charts/weekly/meta/info"), kAllowed},
      {"", List("charts/weekly/2026-W51"), kAllowed},
      {"", Get("artistCharts/weekly/2026-W51/GENRE_POP"), kAllowed},
      {"ava", Create("charts/weekly/2026-W51/DE", R"({"ranking": []})"), kDenied},
      {"ava", Change("charts/weekly/meta/info", R"({"latestWeek": "2027-W01"})"), kDenied},
      {"ava", Create("artistCharts/weekly/2026-W51/GENRE_ROCK", "{}"), kDenied},
      {"", List("tours"), kAllowed},
      {"ava", Create("tours/t9", R"({"geohash": "u33dc1"})"), kDenied},
      {"ava", Remove("tours/t1"), kDenied},
      // An artist's tour dates.
      {"", List("users/ava/tours"), kAllowed},
      {"ava", Create("users/ava/tours/t9", R"({"id": "t9", "artistID": "ava", "price": "9"})"),
       kAllowed},
      {"bob", Create("users/ava/tours/t9", R"({"id": "t9", "artistID": "ava"})"), kDenied},
      {"ava", Create("users/ava/tours/t9", R"({"id": "t8", "artistID": "ava"})"), kDenied},
      {"ava", Change("users/ava/tours/t1", R"({"price": "10"})"), kDenied, "never edited"},
      {"ava", Remove("users/ava/tours/t1"), kAllowed},
      {"bob", Remove("users/ava/tours/t1"), kDenied},
      // Booking requests: sent as two copies, decided by the artist.
      {"ava", List("users/ava/received_booking_requests"), kAllowed},
      {"bob", List("users/ava/received_booking_requests"), kDenied},
      {"bob", Get("users/ava/received_booking_requests/b1"), kDenied},
      {"", Get("users/ava/received_booking_requests/b1"), kDenied},
      {"bob",
       Commit({Set("users/ava/received_booking_requests/b9", b9_to_ava),
               Set("users/bob/sent_booking_requests/b9", b9_to_ava)}),
       kAllowed, "send"},
      {"bob", Create("users/carol/received_booking_requests/b9", NewBooking("b9", "bob", "carol")),
       kDenied, "carol takes no bookings"},
      {"bob", Create("users/ava/received_booking_requests/b9", NewBooking("b9", "alice", "ava")),
       kDenied},
      {"bob", Create("users/ava/received_booking_requests/b9", NewBooking("b8", "bob", "ava")),
       kDenied},
      {"bob",
       Create("users/ava/received_booking_requests/b9",
              NewBooking("b9", "bob", "ava", R"("accepted": 1)")),
       kDenied},
      {"", Create("users/ava/received_booking_requests/b9", b9_to_ava), kDenied},
      {"bob",
       Create("users/ava/received_booking_requests/b9",
              NewBooking("b9", "bob", "ava", R"("type": {"a": [1, 2]})")),
       kDenied, "not text"},
      {"bob",
       Create("users/ava/received_booking_requests/b9",
              NewBooking("b9", "bob", "ava", R"("html": "<b>")")),
       kDenied, "not a request field"},
      {"bob", Create("users/bob/sent_booking_requests/b9", b9_to_ava), kDenied, "no artist copy"},
      {"alice",
       Commit({Set("users/ava/received_booking_requests/b9", b9_to_ava),
               Set("users/bob/sent_booking_requests/b9", b9_to_ava)}),
       kDenied},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"accepted": 1})"), kAllowed},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"accepted": 0})"), kAllowed},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"accepted": 3})"), kDenied},
      {"ava", Change("users/ava/received_booking_requests/b1", R"({"phone": "2"})"), kDenied},
      {"bob", Change("users/ava/received_booking_requests/b1", R"({"accepted": 1})"), kDenied},
      {"ava",
       Commit({Update("users/ava/received_booking_requests/b1", R"({"accepted": 2})"),
               Delete("users/bob/sent_booking_requests/b1")}),
       kAllowed, "decline"},
      {"bob", Remove("users/ava/received_booking_requests/b1"), kAllowed, "sender's deletion"},
      {"ava", Remove("users/ava/received_booking_requests/b1"), kAllowed},
      {"alice", Remove("users/ava/received_booking_requests/b1"), kDenied},
      {"bob", Get("users/bob/sent_booking_requests/b1"), kAllowed},
      {"ava", Get("users/bob/sent_booking_requests/b1"), kDenied},
      {"bob", Change("users/bob/sent_booking_requests/b1", R"({"phone": "2"})"), kDenied},
      {"bob", Remove("users/bob/sent_booking_requests/b1"), kAllowed},
      {"ava", Remove("users/bob/sent_booking_requests/b1"), kAllowed},
      {"alice", Remove("users/bob/sent_booking_requests/b1"), kDenied},
      // Merch.
      {"", List("users/ava/merch"), kAllowed},
      {"", Get("users/ava/merch/m1"), kAllowed},
      {"ava", Create("users/ava/merch/m9", R"({"id": "m9", "uid": "ava", "merchClicks": 0})"),
       kAllowed},
      {"ava", Create("users/ava/merch/m9", R"({"id": "m9", "uid": "ava", "merchClicks": 5})"),
       kDenied},
      {"bob", Create("users/ava/merch/m9", R"({"id": "m9", "uid": "ava", "merchClicks": 0})"),
       kDenied},
      {"bob", Add("users/ava/merch/m1", "merchClicks", 1), kAllowed, "a view"},
      {"", Add("users/ava/merch/m1", "merchClicks", 1), kAllowed, "signed-out view"},
      {"bob", Add("users/ava/merch/m1", "merchClicks", 2), kDenied},
      {"bob", Add("users/ava/merch/m1", "merchClicks", -1), kDenied},
      {"ava", Add("users/ava/merch/m1", "merchClicks", 1), kDenied, "own views"},
      {"bob", Change("users/ava/merch/m1", R"({"title": "Mine"})"), kDenied},
      {"ava", Change("users/ava/merch/m1", R"({"title": "Hoodie"})"), kDenied},
      {"ava", Remove("users/ava/merch/m1"), kAllowed},
      {"bob", Remove("users/ava/merch/m1"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules
