import { serverTimestamp } from "@lyravine/sdk";

/** What differs between the songs the tests publish. */
export interface SongFields {
  songID: string;
  title: string;
  artist: string;
  artistID: string;
  album: string;
  genre: string;
  songURL: string;
  previewURL: string;
}

/** A released song's record as the upload view writes both of its copies. */
export function songRecord(fields: SongFields): Record<string, unknown> {
  return {
    songID: fields.songID,
    title: fields.title,
    title_lower: fields.title.toLowerCase(),
    artist: fields.artist,
    artist_lower: fields.artist.toLowerCase(),
    artistID: fields.artistID,
    album: fields.album,
    isInAlbum: false,
    genre: fields.genre,
    genre_lower: fields.genre.toLowerCase(),
    featured: false,
    featuredArtists: "",
    writtenBy: fields.artist,
    producedBy: fields.artist,
    samplesUsed: false,
    usedSamples: "",
    copyrightsDeclared: true,
    freeForAll: false,
    explicit: false,
    songURL: fields.songURL,
    previewURL: fields.previewURL,
    coverURL: "",
    date_added: serverTimestamp(),
    streams: 0,
    chartMetrics: {
      weeklyScore: 0,
      weeklyStreams: 0,
      weeklySaves: 0,
      weeklyPlaylistAdds: 0,
      weeklyShares: 0,
      weeklyByCountry: {},
    },
  };
}
