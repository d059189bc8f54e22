/*
 * Seeds a demo artist's premium hub. Each section function uploads generated pictures, generated
 * melodies or embedded media through one shared DemoHub, then queues the records that point at the
 * resulting download addresses. Uploads reach the object store as they happen, while every record
 * waits in the hub's write list until SeedDemoInnerCircle commits them all in a single commit
 * after the last section. All dates are offsets from one clock reading taken at the start. Vote
 * and reaction counters are computed from the same per-fan data that produces the individual
 * ballot and reaction records.
 */
#include "innerCircle/demo_inner_circle.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/demo_catalogue.h"
#include "catalogue/demo_media/cover_art.h"
#include "catalogue/demo_media/melody.h"
#include "catalogue/demo_media/wav_file.h"
#include "core/random.h"
#include "docs/set_write.h"
#include "files/download_address.h"
#include "innerCircle/demo_media/embedded_media.h"
#include "innerCircle/hub_summary.h"

namespace lyravine::inner_circle {
namespace {

using catalogue::CoverDesign;
using catalogue::CoverMotif;

// Microseconds in a day, 24 × 3600 × 1,000,000 = 86,400,000,000, computed in int64_t so the
// product cannot overflow int.
constexpr int64_t kDayMicros = int64_t{24} * 3600 * 1000000;
// Side in pixels of drop, cover and diary pictures; the hub header uses the larger kHeaderSide
// instead.
constexpr int kPictureSide = 600;
constexpr int kHeaderSide = 720;
// Length of the diary voice note, used both to render its melody and as the post's duration field,
// so the two agree.
constexpr int kVoiceSeconds = 8;
// Written as the video post's duration; the embedded video bytes are uploaded as they are and
// never measured here.
constexpr int kDiaryVideoSeconds = 3;
// The four reaction kinds a diary post counts; Diary starts every one at zero from this list, so
// kinds nobody chose still appear with 0.
constexpr std::array<std::string_view, 4> kReactionKinds = {"🔥", "🎧", "🖤", "✨"};

// Moves `now` back by a fractional number of days and truncates to whole microseconds; a negative
// count lands in the future, e.g. -12 gives now plus 12 × 86,400,000,000 µs.
Timestamp DaysAgo(Timestamp now, double days) {
  return Timestamp{now.micros - static_cast<int64_t>(days * static_cast<double>(kDayMicros))};
}

// Lowercases each byte with std::tolower for the *_lower fields; the cast to unsigned char keeps
// bytes above 127 from reaching tolower as negative values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The demo's objects and records, committed together at the end.
class DemoHub {
 public:
  // Holds references to the store and the cast, so both must outlive the hub; the caller carries
  // the artist's uid, so every Put is made as her upload.
  DemoHub(files::ObjectStore& objects, const DemoInnerCircleCast& cast, Timestamp now)
      : objects_(objects), cast_(cast), now_(now) {
    artist_.uid = cast.nova;
  }

  Timestamp now() const { return now_; }
  const DemoInnerCircleCast& cast() const { return cast_; }

  // Stores `bytes` as Nova's upload at `path` and answers its download address.
  Result<std::string> Upload(const std::string& path, std::string_view type,
                             std::string_view bytes) {
    // A failed Put returns its error before any address is built; the address combines the cast's
    // public base with the stored object's info.
    LV_ASSIGN_OR_RETURN(files::ObjectInfo info, objects_.Put(artist_, path, type, bytes));
    return files::DownloadAddress(cast_.public_url, info);
  }
  // Renders the design as JPEG at the given side, kPictureSide unless the caller passes another.
  Result<std::string> Picture(const std::string& path, const CoverDesign& design,
                              int side = kPictureSide) {
    return Upload(path, "image/jpeg", catalogue::RenderCoverJpeg(design, side));
  }
  // Renders the recipe at the demo sample rate and wraps the samples as WAV before uploading.
  Result<std::string> Melody(const std::string& path, const catalogue::MelodyRecipe& recipe) {
    return Upload(path, "audio/wav",
                  catalogue::EncodeWav(catalogue::RenderMelody(recipe, catalogue::kDemoSampleRate),
                                       catalogue::kDemoSampleRate));
  }

  // Only builds and queues the write; nothing reaches the database until Commit. A SetWrite error
  // is returned and nothing is queued.
  Status Set(const std::string& path, Map fields) {
    LV_ASSIGN_OR_RETURN(docs::Write write, docs::SetWrite(path, std::move(fields)));
    writes_.push_back(std::move(write));
    return Status::Ok();
  }

  // Path under the artist's user document, e.g. Hub("premiumDrops/x") gives
  // users/<uid>/premiumDrops/x.
  std::string Hub(std::string_view collection) const {
    return "users/" + cast_.nova + "/" + std::string(collection);
  }

  // Commits every queued write in one call and moves the list out, so the hub holds no writes
  // afterwards; only the status is kept.
  Status Commit(docs::Database& database) { return database.Commit(std::move(writes_)).status(); }

 private:
  files::ObjectStore& objects_;
  const DemoInnerCircleCast& cast_;
  Timestamp now_;
  // Upload identity; only its uid is set.
  auth::Caller artist_;
  // Records queued by Set in call order, committed together by Commit.
  std::vector<docs::Write> writes_;
};

// Uploads the header at kHeaderSide and stores its address in the hub config together with the
// accent colour and background.
Status Personalisation(DemoHub& hub) {
  LV_ASSIGN_OR_RETURN(
      std::string header,
      hub.Picture("premiumHeaders/" + hub.cast().nova + ".jpg",
                  CoverDesign{{20, 12, 60}, {120, 40, 200}, {255, 200, 120}, CoverMotif::kRings},
                  kHeaderSide));
  return hub.Set(hub.Hub("premiumHub/config"), Map{{"accentColorHex", "#FF7A59"},
                                                   {"headerImageURL", header},
                                                   {"backgroundColor", "midnight"},
                                                   {"updatedAt", hub.now()}});
}

// One merchandise drop; each CoverDesign becomes one uploaded picture, in order, and days_ago
// dates the record.
struct DemoDrop {
  std::string title;
  std::string description;
  double price = 0;
  std::string order_link;
  std::vector<CoverDesign> pictures;
  double days_ago = 0;
};

Status Drops(DemoHub& hub) {
  const std::vector<DemoDrop> drops = {
      {"Signed Golden Hour Vinyl",
       "Numbered and signed, 150 copies, for the Inner Circle first.",
       35,
       "https://novareyes.example/shop/golden-hour-vinyl",
       {{{255, 170, 60}, {200, 60, 90}, {255, 240, 200}, CoverMotif::kSun},
        {{40, 20, 20}, {255, 170, 60}, {255, 255, 255}, CoverMotif::kRings}},
       1},
      {"Studio Session Polaroids",
       "A set of five polaroids from the Velvet Static sessions.",
       12.5,
       "https://novareyes.example/shop/polaroids",
       {{{240, 235, 225}, {120, 110, 100}, {40, 40, 40}, CoverMotif::kDots}},
       4},
      {"Tour Rehearsal Hoodie",
       "Only made for the rehearsal crew, now for you.",
       59,
       "https://novareyes.example/shop/rehearsal-hoodie",
       {{{40, 10, 60}, {220, 40, 160}, {80, 230, 255}, CoverMotif::kStripes},
        {{10, 10, 30}, {60, 40, 160}, {220, 220, 255}, CoverMotif::kStripes},
        {{90, 20, 80}, {250, 120, 170}, {255, 255, 255}, CoverMotif::kDots}},
       9},
  };
  // Each drop gets a fresh record id, and each of its pictures a separate random object name, so
  // no upload overwrites another.
  for (const DemoDrop& drop : drops) {
    const std::string id = GenerateUuidV4();
    Array pictures;
    for (const CoverDesign& design : drop.pictures) {
      LV_ASSIGN_OR_RETURN(
          std::string url,
          hub.Picture("premiumDrops/" + hub.cast().nova + "/" + GenerateUuidV4() + ".jpg", design));
      pictures.emplace_back(std::move(url));
    }
    // The record lists picture addresses in design order; every drop is marked active, which is
    // what the summary's has_drops query looks for.
    LV_RETURN_IF_ERROR(
        hub.Set(hub.Hub("premiumDrops/" + id), Map{{"id", id},
                                                   {"title", drop.title},
                                                   {"description", drop.description},
                                                   {"imageURLs", std::move(pictures)},
                                                   {"price", drop.price},
                                                   {"orderLink", drop.order_link},
                                                   {"date", DaysAgo(hub.now(), drop.days_ago)},
                                                   {"isActive", true},
                                                   {"ownerUID", hub.cast().nova}}));
  }
  return Status::Ok();
}

// Inputs for one generated song; the recipe's seconds become the record's duration.
struct DemoSongSpec {
  std::string title;
  std::string genre;
  catalogue::MelodyRecipe melody;
  CoverDesign cover;
  double days_ago = 0;
};

// A song record as the upload writes it, with its audio and cover.
Result<Map> SongRecord(DemoHub& hub, const std::string& id, const DemoSongSpec& spec,
                       const std::string& audio_path) {
  // The audio goes to the caller's path, while the cover always goes to covers/<id>.jpg.
  LV_ASSIGN_OR_RETURN(std::string song_url, hub.Melody(audio_path, spec.melody));
  LV_ASSIGN_OR_RETURN(std::string cover_url, hub.Picture("covers/" + id + ".jpg", spec.cover));
  // The *_lower fields are Lower copies of title, artist name and genre; duration comes from the
  // recipe, matching the rendered audio.
  return Map{{"songID", id},
             {"title", spec.title},
             {"title_lower", Lower(spec.title)},
             {"artist", hub.cast().nova_name},
             {"artist_lower", Lower(hub.cast().nova_name)},
             {"artistID", hub.cast().nova},
             {"album", ""},
             {"isInAlbum", false},
             {"genre", spec.genre},
             {"genre_lower", Lower(spec.genre)},
             {"featured", false},
             {"featuredArtists", Array{}},
             {"writtenBy", hub.cast().nova_name},
             {"producedBy", hub.cast().nova_name},
             {"samplesUsed", false},
             {"usedSamples", ""},
             {"copyrightsDeclared", true},
             {"freeForAll", false},
             {"explicit", false},
             {"songURL", song_url},
             {"coverURL", cover_url},
             {"duration", spec.melody.seconds},
             {"date_added", DaysAgo(hub.now(), spec.days_ago)}};
}

// Two exclusive songs, kept only in the hub; their audio sits in the premium-only diary folder,
// so that only the artist and her premium fans can open it.
Status ExclusiveSongs(DemoHub& hub) {
  const std::vector<DemoSongSpec> songs = {
      {"Paper Planets (Demo)",
       "Pop",
       {.key = 2, .minor = false, .tempo_bpm = 104, .progression = 1, .seed = 91, .seconds = 30},
       {{250, 230, 200}, {120, 160, 220}, {40, 40, 90}, CoverMotif::kDots},
       2},
      {"Velvet Static (Voice Memo Version)",
       "Pop",
       {.key = 7, .minor = true, .tempo_bpm = 84, .progression = 3, .seed = 92, .seconds = 30},
       {{40, 10, 60}, {220, 40, 160}, {80, 230, 255}, CoverMotif::kRings},
       6},
  };
  // One new uuid per song names the record, the audio object and the cover alike.
  for (const DemoSongSpec& spec : songs) {
    const std::string id = GenerateUuidV4();
    LV_ASSIGN_OR_RETURN(
        Map song,
        SongRecord(hub, id, spec, "studioDiaries/" + hub.cast().nova + "/" + id + ".wav"));
    LV_RETURN_IF_ERROR(hub.Set(hub.Hub("premiumSongs/" + id), std::move(song)));
  }
  return Status::Ok();
}

// A released song of the catalogue's kind, in both copies, open to premium fans from two days
// ago until its release in twelve days.
Status EarlyAccessSong(DemoHub& hub) {
  // One id names the record in both song collections and the audio, cover and preview objects.
  const std::string id = GenerateUuidV4();
  const DemoSongSpec spec{
      "Midnight Letters",
      "Pop",
      {.key = 5, .minor = true, .tempo_bpm = 92, .progression = 2, .seed = 93, .seconds = 45},
      {{10, 20, 50}, {90, 60, 200}, {255, 220, 150}, CoverMotif::kSun},
      2};
  // The full track goes to songs/<id>.m4a through SongRecord; the melody is rendered again below
  // so the preview is cut from the same samples.
  LV_ASSIGN_OR_RETURN(Map song, SongRecord(hub, id, spec, "songs/" + id + ".m4a"));
  const std::vector<int16_t> samples =
      catalogue::RenderMelody(spec.melody, catalogue::kDemoSampleRate);
  LV_ASSIGN_OR_RETURN(std::string preview,
                      hub.Upload("previews/" + id + ".wav", "audio/wav",
                                 catalogue::EncodeWav(
                                     catalogue::PreviewSamples(samples, catalogue::kDemoSampleRate),
                                     catalogue::kDemoSampleRate)));
  // These catalogue fields are added on top of the shared song record: zeroed stream and chart
  // counters, and a window from two days ago to twelve days ahead (DaysAgo -12), so it spans the
  // seed's `now`.
  song["previewURL"] = preview;
  song["streams"] = 0;
  song["chartMetrics"] =
      Map{{"weeklyScore", 0},        {"weeklyStreams", 0}, {"weeklySaves", 0},
          {"weeklyPlaylistAdds", 0}, {"weeklyShares", 0},  {"weeklyByCountry", Map{}}};
  song["preRelease"] = false;
  song["isEarlyAccess"] = true;
  song["earlyAccessDate"] = DaysAgo(hub.now(), 2);
  song["finalReleaseDate"] = DaysAgo(hub.now(), -12);
  // The first Set copies `song` because it is still needed; the second moves it into the top-level
  // songs record, the collection the summary's early-access query reads.
  LV_RETURN_IF_ERROR(hub.Set("users/" + hub.cast().nova + "/songs/" + id, song));
  return hub.Set("songs/" + id, std::move(song));
}

// Each ballot is an option index and ballot i belongs to premium_fans[i], so a vote may hold no
// more ballots than there are premium fans.
struct DemoVote {
  std::string question;
  std::vector<std::string> options;
  bool active = true;
  double days_ago = 0;
  std::vector<int> ballots;  // the premium fans' choices, in cast order
};

Status Votes(DemoHub& hub) {
  const std::vector<DemoVote> votes = {
      {"Which song should open the tour?",
       {"Golden Hour Drive", "Velvet Static", "Paper Planets"},
       true,
       1,
       {0, 2}},
      {"Vinyl or cassette for the next EP?", {"Vinyl", "Cassette"}, false, 20, {0}},
  };
  for (const DemoVote& vote : votes) {
    // The id names the vote record and is the parent of its ballot records.
    const std::string id = GenerateDocumentId();
    Map counts;
    // Every option starts at zero under its index as a string key; e.g. the tour vote starts
    // {"0":0,"1":0,"2":0} and ends {"0":1,"1":0,"2":1}.
    for (std::size_t i = 0; i < vote.options.size(); ++i) counts[std::to_string(i)] = 0;
    for (std::size_t fan = 0; fan < vote.ballots.size(); ++fan) {
      const int choice = vote.ballots[fan];
      // Reads the current integer and stores it plus one. Each ballot record is keyed by the fan's
      // uid, and its votedAt is 0.1 day (2.4 hours) after the vote's creation, since days_ago -
      // 0.1 is nearer to now.
      counts[std::to_string(choice)] = counts[std::to_string(choice)].integer() + 1;
      LV_RETURN_IF_ERROR(hub.Set(
          hub.Hub("premiumVotes/" + id + "/votes/" + hub.cast().premium_fans[fan]),
          Map{{"selectedIndex", choice}, {"votedAt", DaysAgo(hub.now(), vote.days_ago - 0.1)}}));
    }
    Array options(vote.options.begin(), vote.options.end());
    // totalVotes is the number of ballots, which equals the sum of counts because each ballot
    // added exactly one.
    LV_RETURN_IF_ERROR(hub.Set(hub.Hub("premiumVotes/" + id),
                               Map{{"question", vote.question},
                                   {"options", std::move(options)},
                                   {"createdAt", DaysAgo(hub.now(), vote.days_ago)},
                                   {"isActive", vote.active},
                                   {"totalVotes", static_cast<int64_t>(vote.ballots.size())},
                                   {"counts", std::move(counts)},
                                   {"createdBy", hub.cast().nova}}));
  }
  return Status::Ok();
}

// A diary post before the shared fields are added; reactions[i] holds the kinds premium_fans[i]
// chose, and an empty list means that fan did not react.
struct DemoPost {
  Map fields;  // the kind's own fields
  double days_ago = 0;
  std::vector<std::vector<std::string_view>> reactions;  // each premium fan's, in cast order
};

// Uploads the media of posts 1 to 3 under the ids Diary later uses for the records, so each object
// shares its post's id; ids needs at least four entries and the posts come back in the same order.
Result<std::vector<DemoPost>> DiaryPosts(DemoHub& hub, const std::vector<std::string>& ids) {
  const std::string folder = "studioDiaries/" + hub.cast().nova + "/";
  LV_ASSIGN_OR_RETURN(
      std::string picture,
      hub.Picture(folder + ids[1] + ".jpg",
                  CoverDesign{{30, 30, 40}, {200, 150, 90}, {255, 250, 230}, CoverMotif::kRings}));
  LV_ASSIGN_OR_RETURN(std::string voice,
                      hub.Melody(folder + ids[2] + ".wav", {.key = 9,
                                                            .minor = false,
                                                            .tempo_bpm = 76,
                                                            .progression = 4,
                                                            .seed = 94,
                                                            .seconds = kVoiceSeconds}));
  // The video and its still come from embedded bytes rather than being generated; the still is
  // named after the video post's id with a _thumb suffix.
  LV_ASSIGN_OR_RETURN(std::string video, hub.Upload(folder + ids[3] + ".mp4", "video/mp4",
                                                    embedded::kStudioDiaryVideo));
  LV_ASSIGN_OR_RETURN(std::string still, hub.Upload(folder + ids[3] + "_thumb.jpg", "image/jpeg",
                                                    embedded::kStudioDiaryStill));
  // The post ages are 6, 4, 2 and 0.5 days, so the video is the newest post.
  return std::vector<DemoPost>{
      {Map{{"type", "text"},
           {"text", "First day back in the studio. The new songs sound bigger than I hoped."},
           {"caption", ""}},
       6,
       {{"🖤"}, {}}},
      {Map{{"type", "image"}, {"mediaURL", picture}, {"caption", "The desk at 3 a.m."}},
       4,
       {{"✨"}, {"✨", "🖤"}}},
      {Map{{"type", "voice"},
           {"mediaURL", voice},
           {"duration", kVoiceSeconds},
           {"mimeType", "audio/wav"},
           {"caption", "A hook I hummed on the train"}},
       2,
       {{"🎧"}, {}}},
      {Map{{"type", "video"},
           {"mediaURL", video},
           {"thumbURL", still},
           {"duration", kDiaryVideoSeconds},
           {"caption", "Sneak peek of tonight's take"}},
       0.5,
       {{"🔥", "🎧"}, {"🔥"}}},
  };
}

// Four ids, one per post in DiaryPosts' order; post p is written under ids[p].
Status Diary(DemoHub& hub) {
  const std::vector<std::string> ids = {GenerateUuidV4(), GenerateUuidV4(), GenerateUuidV4(),
                                        GenerateUuidV4()};
  LV_ASSIGN_OR_RETURN(std::vector<DemoPost> posts, DiaryPosts(hub, ids));
  for (std::size_t p = 0; p < posts.size(); ++p) {
    DemoPost& post = posts[p];
    // std::map orders the kinds by byte value, and that order is kept when they are copied into
    // reaction_counts.
    std::map<std::string_view, int64_t> counts;
    for (std::string_view kind : kReactionKinds) counts[kind] = 0;
    for (std::size_t fan = 0; fan < post.reactions.size(); ++fan) {
      // A fan with no reactions gets no reaction record and leaves the counts unchanged.
      if (post.reactions[fan].empty()) continue;
      Array selected;
      for (std::string_view kind : post.reactions[fan]) {
        // Each chosen kind adds one to its count, so a fan picking two kinds counts once for each;
        // the image post ends with one kind at 2 and another at 1.
        ++counts[kind];
        selected.emplace_back(std::string(kind));
      }
      LV_RETURN_IF_ERROR(
          hub.Set(hub.Hub("studioDiaries/" + ids[p] + "/reactions/" + hub.cast().premium_fans[fan]),
                  Map{{"selected", std::move(selected)}}));
    }
    Map reaction_counts;
    for (const auto& [kind, count] : counts) reaction_counts[std::string(kind)] = count;
    // The post's own fields are moved out first, and createdAt, authorId and reactionCounts are
    // assigned after them, so these three override any same-named field of the kind.
    Map fields = std::move(post.fields);
    fields["createdAt"] = DaysAgo(hub.now(), post.days_ago);
    fields["authorId"] = hub.cast().nova;
    fields["reactionCounts"] = std::move(reaction_counts);
    LV_RETURN_IF_ERROR(hub.Set(hub.Hub("studioDiaries/" + ids[p]), std::move(fields)));
  }
  return Status::Ok();
}

}  // namespace

Status SeedDemoInnerCircle(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                           const DemoInnerCircleCast& cast) {
  // Checked before any upload, since ballots and reactions index premium_fans[0] and
  // premium_fans[1].
  if (cast.premium_fans.size() < 2) {
    return FailedPrecondition("the demo hub needs two premium fans of Nova Reyes");
  }
  // The clock is read once; every timestamp written below is relative to this reading.
  DemoHub hub(objects, cast, clock.Now());
  // Sections run in order and stop at the first error; objects uploaded by earlier sections stay
  // in the store, while no record is committed.
  LV_RETURN_IF_ERROR(Personalisation(hub));
  LV_RETURN_IF_ERROR(Drops(hub));
  LV_RETURN_IF_ERROR(ExclusiveSongs(hub));
  LV_RETURN_IF_ERROR(EarlyAccessSong(hub));
  LV_RETURN_IF_ERROR(Votes(hub));
  LV_RETURN_IF_ERROR(Diary(hub));
  // All records go in one commit, and only after it does the summary read see the drops, diary,
  // songs and early-access song.
  LV_RETURN_IF_ERROR(hub.Commit(database));
  // The seed runs without the service's triggers, so the summary is written here.
  return RefreshHubSummary(database, cast.nova, hub.now());
}

}  // namespace lyravine::inner_circle
