// The seeds and request helpers that the rule tables of the catalogue's record families share.
#pragma once

#include <string>
#include <string_view>

#include "rules/rule_case_runner.h"

namespace lyravine::rules::testing {

// ava and carol are artists; bob is a listener with a library, a playlist shared with carol and
// a booking request to ava; alice is a signed-in stranger to all of it.
inline constexpr std::string_view kCatalogueSeed = R"({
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

// Equals the start values that song creation in catalogue_rules.cpp compares the whole
// chartMetrics map against, so a song built from it passes that check. A nonzero counter or an
// extra key would make the comparison fail and the creation be denied.
inline constexpr std::string_view kStartMetrics =
    R"({"weeklyScore": 0, "weeklyStreams": 0, "weeklySaves": 0, "weeklyPlaylistAdds": 0,
        "weeklyShares": 0, "weeklyByCountry": {}})";

// A song record as the upload writes it; `extra` adds or overrides fields.
inline std::string NewSong(std::string_view artist, std::string_view id,
                           std::string_view extra = "") {
  // Sets streams to 0 and takes artistID and songID from the arguments; IsNewSong requires these
  // to match the caller and the songId path segment.
  std::string json = R"({"title": "New", "genre": "Pop", "artistID": ")" + std::string(artist) +
                     R"(", "songID": ")" + std::string(id) +
                     R"(", "streams": 0, "chartMetrics": )" + std::string(kStartMetrics);
  // The extra fields go after chartMetrics with a comma, so the albumID a1 of the album test's
  // commit ends up as the record's last field.
  if (!extra.empty()) json += ", " + std::string(extra);
  // With no extra, the object closes right after chartMetrics.
  return json + "}";
}

// One-write commits of the transforms the flows use.
inline Request AddToList(std::string_view path, std::string_view field,
                         std::string_view json_array) {
  // Wraps a single ArrayUnion in a commit, so the rule sees the list before and after the union.
  // Adding s2 to album a1 takes its songs from s1 alone to s1 then s2, which ArrayOnlyGrows
  // accepts.
  return Commit({ArrayUnion(path, field, json_array)});
}
inline Request RemoveFromList(std::string_view path, std::string_view field,
                              std::string_view json_array) {
  // The matching removal. Taking s1 out of album a1 fails ArrayOnlyGrows, while removing it from a
  // library is checked by RemovesOnlyCallersSongs when the caller is the song's artist.
  return Commit({ArrayRemove(path, field, json_array)});
}
inline Request Add(std::string_view path, std::string_view field, int64_t by) {
  // Wraps one Increment of field by the given amount. CountsMerchView in catalogue_rules.cpp
  // passes StepsBy a step of 1 for merchClicks, so only an amount of 1 suits a visitor's view.
  return Commit({Increment(path, field, by)});
}

// The records the interaction tracker and the library trigger leave for one artist, ava.
inline constexpr std::string_view kServiceRecordsSeed = R"({
  "users/ava": {"isArtist": true, "libraryID": "lib-ava"},
  "libraries/lib-ava": {"songs": [], "owner": "ava"},
  "songs/s1": {"songID": "s1", "artistID": "ava", "streams": 7,
               "chartMetrics": {"week": "2026-W51", "weeklyScore": 1}},
  "users/ava/songs/s1": {"songID": "s1", "artistID": "ava", "streams": 7},
  "interactionMarks/ava/songs/s1": {"saveWeek": "2026-W51"},
  "chartWeeks/2026-W51/songs/s1": {"songId": "s1", "weeklyScore": 1}
})";

}  // namespace lyravine::rules::testing
