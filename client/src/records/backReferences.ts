import type { Timestamp } from "@lyravine/sdk";

/** `users/{artistID}/songs/{songID}/saved_by/{uid}`. */
export interface SaverRecord {
  uid: string;
  /** The client's clock. */
  date_added: Timestamp;
}

/** `users/{artistID}/songs/{songID}/playlists_from/{uid}`. */
export interface PlaylistAddRecord {
  /** Ids of the playlists this user put the song in. */
  playlistID: string[];
  uid: string;
}

/** Names one song's artist's copy, under which the back-references live. */
export interface SongRef {
  artistID: string;
  songID: string;
}
