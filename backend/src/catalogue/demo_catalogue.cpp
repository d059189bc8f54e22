/*
 * Seeds a demo catalogue into the document database and object store: album covers are uploaded
 * first, then each song's audio, preview and, for singles, its cover, with the song written both
 * at the top level and under its artist; albums follow, listing the song ids, and last come the
 * listener's library and save markers. The order matters because songs need album ids and covers,
 * albums need song ids, and the listener's saves pick songs by their index in DemoSongs().
 * CatalogueWriter holds the database, object store and artist list these steps share.
 */
#include "catalogue/demo_catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "catalogue/demo_catalogue_data.h"
#include "catalogue/demo_media/wav_file.h"
#include "catalogue/pre_release_default.h"
#include "catalogue/user_library.h"
#include "core/random.h"
#include "docs/set_write.h"
#include "files/download_address.h"

namespace lyravine::catalogue {
namespace {

constexpr int kCoverSide = 500;
// 24 h × 60 min × 60 s × 1,000,000 µs = 86,400,000,000 microseconds per day.
constexpr int64_t kDayMicros = 24LL * 60 * 60 * 1000 * 1000;
// The songs of the listener's library: indexes into DemoSongs().
constexpr std::array<std::size_t, 4> kLibrarySongs = {0, 4, 6, 10};

// Lowers byte by byte; the unsigned char parameter keeps bytes above 127 from reaching
// std::tolower as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every weekly counter starts at zero and the per-country map empty.
Map InitialChartMetrics() {
  return Map{{"weeklyScore", 0},        {"weeklyStreams", 0}, {"weeklySaves", 0},
             {"weeklyPlaylistAdds", 0}, {"weeklyShares", 0},  {"weeklyByCountry", Map{}}};
}

// A whole-document write whose `field` gets the commit time, as the upload views write.
Result<docs::Write> StampedWrite(const std::string& path, Map fields, std::string_view field) {
  LV_ASSIGN_OR_RETURN(docs::Write write, docs::SetWrite(path, std::move(fields)));
  // A server-timestamp transform on `field`, appended to the write's transforms, so the value
  // comes from the commit rather than the seed's clock.
  docs::FieldTransform stamp;
  stamp.kind = docs::FieldTransform::Kind::kServerTimestamp;
  stamp.field = FieldPath({std::string(field)});
  write.transforms.push_back(std::move(stamp));
  return write;
}

class CatalogueWriter {
 public:
  // Holds references only: the database, object store and artist vector must outlive the writer.
  CatalogueWriter(docs::Database& database, files::ObjectStore& objects,
                  const std::vector<DemoArtist>& artists, std::string public_url)
      : database_(database),
        objects_(objects),
        artists_(artists),
        public_url_(std::move(public_url)) {}

  // Stores the object as the artist's upload and answers its download address.
  Result<std::string> Upload(int artist, const std::string& path, std::string_view type,
                             std::string_view bytes) {
    auth::Caller uploader;
    // `artist` indexes the cast's artists, so every artist index in the demo data must be below
    // artists_.size(); the caller only checks that there are at least two.
    uploader.uid = artists_[static_cast<std::size_t>(artist)].uid;
    LV_ASSIGN_OR_RETURN(files::ObjectInfo info, objects_.Put(uploader, path, type, bytes));
    return files::DownloadAddress(public_url_, info);
  }

  Status WriteAlbumCovers(std::vector<std::string>& album_ids, std::vector<std::string>& covers) {
    for (const DemoAlbumSpec& album : DemoAlbums()) {
      // Albums get ids and covers in DemoAlbums() order, so an album index in a song spec selects
      // its id and cover from these vectors.
      const std::string id = GenerateUuidV4();
      LV_ASSIGN_OR_RETURN(std::string cover,
                          Upload(album.artist, "covers/" + id + ".jpg", "image/jpeg",
                                 RenderCoverJpeg(album.cover, kCoverSide)));
      album_ids.push_back(id);
      covers.push_back(std::move(cover));
    }
    return Status::Ok();
  }

  Result<std::string> WriteSong(const DemoSongSpec& spec, const std::vector<std::string>& album_ids,
                                const std::vector<std::string>& album_covers, Timestamp now) {
    const DemoArtist& artist = artists_[static_cast<std::size_t>(spec.artist)];
    const std::string id = GenerateUuidV4();
    // Rendered once; the full upload and the preview both come from these samples.
    const std::vector<int16_t> samples = RenderMelody(spec.melody, kDemoSampleRate);
    LV_ASSIGN_OR_RETURN(std::string song_url,
                        Upload(spec.artist, "songs/" + id + ".m4a", "audio/wav",
                               EncodeWav(samples, kDemoSampleRate)));
    LV_ASSIGN_OR_RETURN(
        std::string preview_url,
        Upload(spec.artist, "previews/" + id + ".wav", "audio/wav",
               EncodeWav(PreviewSamples(samples, kDemoSampleRate), kDemoSampleRate)));
    // A negative album index marks a single, which gets its own cover upload instead of the
    // album's.
    const bool in_album = spec.album >= 0;
    std::string cover_url;
    if (in_album) {
      // Requires WriteAlbumCovers to have run, since the cover is looked up by album index.
      cover_url = album_covers[static_cast<std::size_t>(spec.album)];
    } else {
      LV_ASSIGN_OR_RETURN(cover_url, Upload(spec.artist, "covers/" + id + ".jpg", "image/jpeg",
                                            RenderCoverJpeg(spec.cover, kCoverSide)));
    }
    Map song{{"songID", id},
             {"title", spec.title},
             {"title_lower", Lower(spec.title)},
             {"artist", artist.artist_name},
             {"artist_lower", Lower(artist.artist_name)},
             {"artistID", artist.uid},
             {"album", in_album ? DemoAlbums()[static_cast<std::size_t>(spec.album)].name : ""},
             {"isInAlbum", in_album},
             {"genre", spec.genre},
             {"genre_lower", Lower(spec.genre)},
             {"featured", !spec.featured_artists.empty()},
             {"featuredArtists", spec.featured_artists},
             {"writtenBy", spec.written_by},
             {"producedBy", spec.produced_by},
             {"samplesUsed", false},
             {"usedSamples", ""},
             {"copyrightsDeclared", true},
             {"freeForAll", false},
             {"explicit", spec.explicit_content},
             {"songURL", song_url},
             {"previewURL", preview_url},
             {"coverURL", cover_url},
             {"streams", 0},
             {"chartMetrics", InitialChartMetrics()},
             {"duration", spec.melody.seconds}};
    // Singles get no albumID field and an empty "album" string.
    if (in_album) song["albumID"] = album_ids[static_cast<std::size_t>(spec.album)];
    if (!spec.lyrics.empty()) song["lyrics"] = spec.lyrics;
    // A positive release_in_days marks a pre-release whose release date is that many days after
    // `now`; 3 days adds 3 × 86,400,000,000 microseconds.
    if (spec.release_in_days > 0) {
      song["preRelease"] = true;
      song["finaleReleaseDate"] = Timestamp{now.micros + spec.release_in_days * kDayMicros};
    }
    // Both copies in one commit, top-level first, each with its own commit-time stamp.
    LV_ASSIGN_OR_RETURN(docs::Write top, StampedWrite("songs/" + id, song, "date_added"));
    LV_ASSIGN_OR_RETURN(docs::Write own, StampedWrite("users/" + artist.uid + "/songs/" + id,
                                                      std::move(song), "date_added"));
    // The paths are copied out before the writes are moved into Commit.
    const ResourcePath top_path = top.path;
    const ResourcePath own_path = own.path;
    LV_RETURN_IF_ERROR(database_.Commit({std::move(top), std::move(own)}).status());
    // The service's trigger releases every copy made without `preRelease`; the seed writes
    // without a running server, so it runs the trigger's code itself.
    LV_RETURN_IF_ERROR(DefaultPreRelease(database_, top_path));
    LV_RETURN_IF_ERROR(DefaultPreRelease(database_, own_path));
    return id;
  }

  // Both copies of each album, listing its songs in the order they were published.
  Status WriteAlbums(const std::vector<std::string>& album_ids,
                     const std::vector<std::string>& covers,
                     const std::vector<std::string>& song_ids) {
    // Every album's two writes go into this one vector and one Commit.
    std::vector<docs::Write> writes;
    for (std::size_t a = 0; a < album_ids.size(); ++a) {
      const DemoAlbumSpec& spec = DemoAlbums()[a];
      const DemoArtist& owner = artists_[static_cast<std::size_t>(spec.artist)];
      Array songs;
      // song_ids is filled in DemoSongs() order, so song_ids[s] is the id of DemoSongs()[s], and
      // the album lists its songs in that order.
      for (std::size_t s = 0; s < DemoSongs().size(); ++s) {
        if (DemoSongs()[s].album == static_cast<int>(a)) songs.emplace_back(song_ids[s]);
      }
      const Map album{{"albumID", album_ids[a]},
                      {"albumName", spec.name},
                      {"artist", owner.artist_name},
                      {"genre", spec.genre},
                      {"genre_lower", Lower(spec.genre)},
                      {"coverURL", covers[a]},
                      {"owner", owner.uid},
                      {"songs", std::move(songs)}};
      LV_ASSIGN_OR_RETURN(docs::Write top,
                          StampedWrite("albums/" + album_ids[a], album, "date_created"));
      LV_ASSIGN_OR_RETURN(
          docs::Write own,
          StampedWrite("users/" + owner.uid + "/albums/" + album_ids[a], album, "date_created"));
      writes.push_back(std::move(top));
      writes.push_back(std::move(own));
    }
    return database_.Commit(std::move(writes)).status();
  }

 private:
  docs::Database& database_;
  files::ObjectStore& objects_;
  const std::vector<DemoArtist>& artists_;
  std::string public_url_;
};

// The listener saves some songs, as the artist profile's "Add to Library" does.
Status SeedListener(docs::Database& database, Clock& clock, const std::string& listener,
                    const std::vector<DemoArtist>& artists,
                    const std::vector<std::string>& song_ids) {
  // Called again here to get the library's id for the document written below.
  LV_ASSIGN_OR_RETURN(std::string library, EnsureLibrary(database, listener));
  // One timestamp for every save marker of this seed.
  const Timestamp now = clock.Now();
  Array saved;
  std::vector<docs::Write> writes;
  // song_ids[index] needs DemoSongs() to hold more than the largest index, 10.
  for (const std::size_t index : kLibrarySongs) {
    const std::string& song = song_ids[index];
    const DemoArtist& artist = artists[static_cast<std::size_t>(DemoSongs()[index].artist)];
    saved.emplace_back(song);
    // The marker goes under the artist's own copy of the song, with the listener's uid as its
    // document id.
    const std::string savers = "users/" + artist.uid + "/songs/" + song + "/saved_by/";
    LV_ASSIGN_OR_RETURN(
        docs::Write saver,
        docs::SetWrite(savers + listener, Map{{"uid", listener}, {"date_added", now}}));
    writes.push_back(std::move(saver));
  }
  // A whole-document write, so afterwards the library holds exactly these four songs and the
  // owner.
  LV_ASSIGN_OR_RETURN(docs::Write library_write,
                      docs::SetWrite("libraries/" + library,
                                     Map{{"songs", std::move(saved)}, {"owner", listener}}));
  writes.push_back(std::move(library_write));
  return database.Commit(std::move(writes)).status();
}

}  // namespace

Status SeedDemoCatalogue(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                         const DemoCatalogueCast& cast, const std::string& public_url) {
  // Registration makes no library; the service's trigger does, and the seed stands in for it.
  for (const std::string& uid : cast.everyone) {
    // Runs before the cast check, so every uid gets a library even when the check below fails.
    LV_RETURN_IF_ERROR(EnsureLibrary(database, uid).status());
  }
  if (cast.artists.size() < 2 || cast.listener.empty()) {
    return FailedPrecondition("the demo catalogue needs a listener and two artists");
  }
  CatalogueWriter writer(database, objects, cast.artists, public_url);
  std::vector<std::string> album_ids;
  std::vector<std::string> album_covers;
  LV_RETURN_IF_ERROR(writer.WriteAlbumCovers(album_ids, album_covers));
  std::vector<std::string> song_ids;
  for (const DemoSongSpec& spec : DemoSongs()) {
    LV_ASSIGN_OR_RETURN(std::string id,
                        writer.WriteSong(spec, album_ids, album_covers, clock.Now()));
    song_ids.push_back(std::move(id));
  }
  LV_RETURN_IF_ERROR(writer.WriteAlbums(album_ids, album_covers, song_ids));
  return SeedListener(database, clock, cast.listener, cast.artists, song_ids);
}

}  // namespace lyravine::catalogue
