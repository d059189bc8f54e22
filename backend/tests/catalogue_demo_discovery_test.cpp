// The demo catalogue as discovery shows it: genres with songs by several artists, released
// songs that search finds, the pre-release it must not find, and public genre playlists with
// the service's derived fields.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Seeds a fresh data directory through the binary's `seed --demo` command, then serves it with
// `--open-rules`; the client sends no credentials.
TEST(CatalogueDemoDiscoveryTest, GenresSearchAndGenrePlaylistsHaveContent) {
  TempDir data;
  ASSERT_EQ(
      RunForOutput(kServerBinary, {"seed", "--demo", "--data", data.path().string()}).exit_code, 0);
  ServerProcess server(kServerBinary, data.path(), {"--open-rules"});
  HttpClient client(server.port());
  // Posts the structured query under "query". A non-200 answer is recorded as a failure with its
  // body, and only the "documents" array is returned.
  const auto query = [&client](const json& body) {
    HttpResponse answer = client.Post("/v1/query", json{{"query", body}}.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.Json()["documents"];
  };

  // Genres are keyed exactly as stored, so two spellings of one genre count apart.
  std::map<std::string, std::pair<int, std::set<std::string>>> released;  // genre: songs, artists
  std::set<std::string> locked;
  for (const json& song : query({{"collection", "songs"}})) {
    const json& fields = song["fields"];
    // Every demo song must carry preRelease explicitly, so a missing field fails here instead of
    // counting the song as released.
    ASSERT_TRUE(fields.contains("preRelease")) << fields["title"];
    if (fields["preRelease"]) {
      locked.insert(fields["title"].get<std::string>());
      continue;
    }
    // operator[] creates a zero count and an empty artist set the first time a genre appears.
    auto& [count, artists] = released[fields["genre"].get<std::string>()];
    ++count;
    artists.insert(fields["artistID"].get<std::string>());
  }
  // The demo set holds exactly one pre-release.
  EXPECT_EQ(locked, std::set<std::string>{"Night Drive"});
  int full_genres = 0;
  for (const auto& [genre, counted] : released) {
    // A genre counts as full with at least 3 released songs from at least 2 artists. For example,
    // 3 songs all by one artist do not count.
    if (counted.first >= 3 && counted.second.size() >= 2) ++full_genres;
  }
  EXPECT_GE(full_genres, 6);

  // The explore search: "night" finds no song, since the only one is not released yet.
  const json night =
      query({{"collection", "songs"},
             {"where",
              {{{"field", "preRelease"}, {"op", "=="}, {"value", false}},
               {{"field", "title_lower"}, {"op", ">="}, {"value", "night"}},
               {{"field", "title_lower"}, {"op", "<="}, {"value", "night\uf8ff"}}}}});
  EXPECT_TRUE(night.empty()) << night.dump();
  // The same prefix search for "slow" must find exactly two released songs.
  EXPECT_EQ(query({{"collection", "songs"},
                   {"where",
                    {{{"field", "preRelease"}, {"op", "=="}, {"value", false}},
                     {{"field", "title_lower"}, {"op", ">="}, {"value", "slow"}},
                     {{"field", "title_lower"}, {"op", "<="}, {"value", "slow\uf8ff"}}}}})
                .size(),
            2u);

  // The top playlists carry every derived field; the genre view lists the R&B one.
  const json top = query({{"collection", "playlists"},
                          {"where", {{{"field", "isPublic"}, {"op", "=="}, {"value", true}}}},
                          {"orderBy", {{{"field", "playlistScore"}, {"direction", "desc"}}}}});
  // Public playlists come ordered by playlistScore, highest first, and at least four must exist.
  ASSERT_GE(top.size(), 4u);
  for (const json& playlist : top) {
    const json& fields = playlist["fields"];
    SCOPED_TRACE(fields["name"].dump());
    EXPECT_FALSE(fields["coverURLs"].empty());
    EXPECT_LE(fields["coverURLs"].size(), 4u);
    EXPECT_EQ(fields["likeCount"], fields["likedBy"].size());
    // For example, 3 likes require likeCount 3 and a playlistScore of at least 30.
    EXPECT_GE(fields["playlistScore"], 10 * fields["likedBy"].size());
    EXPECT_FALSE(fields["dominantGenre"].get<std::string>().empty());
  }
  // dominantGenre is stored in lower case, and genrePercentage must be strictly above 65.
  const json rnb = query({{"collection", "playlists"},
                          {"where",
                           {{{"field", "isPublic"}, {"op", "=="}, {"value", true}},
                            {{"field", "dominantGenre"}, {"op", "=="}, {"value", "r&b"}},
                            {{"field", "genrePercentage"}, {"op", ">"}, {"value", 65}}}}});
  ASSERT_EQ(rnb.size(), 1u);
  EXPECT_EQ(rnb[0]["fields"]["name"], "R&B After Dark");
  // Only "R&B After Dark" passes, at 75 percent.
  EXPECT_EQ(rnb[0]["fields"]["genrePercentage"], 75);
}

}  // namespace
}  // namespace lyravine::testing
