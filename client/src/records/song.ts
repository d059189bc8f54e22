import type { FieldValue, Timestamp } from "@lyravine/sdk";

/** Weekly counters the service keeps; the client writes only their zero start. */
export interface ChartMetrics {
  weeklyScore: number;
  weeklyStreams: number;
  weeklySaves: number;
  weeklyPlaylistAdds: number;
  weeklyShares: number;
  weeklyByCountry: Record<string, unknown>;
}

/** The credit and content fields: stored for the record, shown by no view. */
export interface SongCredits {
  featured: boolean;
  /** Free text; an album song whose field was never typed into stores an empty list. */
  featuredArtists: string | string[];
  writtenBy: string;
  producedBy: string;
  samplesUsed: boolean;
  usedSamples: string;
  copyrightsDeclared: boolean;
  freeForAll: boolean;
  explicit: boolean;
  /** Present only when lyrics were added and are not blank; trimmed. */
  lyrics?: string;
}

/** `songs/{songID}` and `users/{artistID}/songs/{songID}` as an upload writes them, whole. */
export interface NewSongRecord extends SongCredits {
  songID: string;
  title: string;
  title_lower: string;
  artist: string;
  artist_lower: string;
  artistID: string;
  album: string;
  /** Album songs only. */
  albumID?: string;
  isInAlbum: boolean;
  genre: string;
  genre_lower: string;
  songURL: string;
  previewURL: string;
  coverURL: string;
  date_added: FieldValue;
  streams: 0;
  chartMetrics: ChartMetrics;
}

/** A moment some pre-release songs store as a timestamp or as a value a date is built from. */
export type ReleaseMoment = Timestamp | string | number;

/**
 * A song as readers see it: missing texts read as empty, booleans as false, numbers as 0 and
 * a missing timestamp as null (sorted as the earliest date). The fields the service keeps
 * outside the client stay absent when the record lacks them.
 */
export interface SongRecord {
  songID: string;
  title: string;
  artist: string;
  artistID: string;
  album: string;
  albumID: string;
  isInAlbum: boolean;
  genre: string;
  songURL: string;
  previewURL: string;
  coverURL: string;
  date_added: Timestamp | null;
  streams: number;
  preRelease?: boolean;
  finaleReleaseDate?: ReleaseMoment;
  isEarlyAccess?: boolean;
  earlyAccessDate?: Timestamp;
  finalReleaseDate?: Timestamp;
  /** Length in seconds. */
  duration?: number;
}

/** What views show and the player takes: the top-level copy with its document id as `id`. */
export interface SongItem extends SongRecord {
  id: string;
}

/** The three storage objects of a song, by their purpose. */
export type SongObject = "audio" | "preview" | "cover";
