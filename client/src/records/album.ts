import type { FieldValue, Timestamp } from "@lyravine/sdk";

/** `albums/{albumID}` and `users/{owner}/albums/{albumID}` as the album upload writes them. */
export interface NewAlbumRecord {
  albumID: string;
  albumName: string;
  artist: string;
  genre: string;
  genre_lower: string;
  coverURL: string;
  owner: string;
  /** Empty at creation; grows by union. */
  songs: string[];
  date_created: FieldValue;
}

/** An album as readers see it, with its document id as `id`. */
export interface AlbumRecord {
  id: string;
  albumID: string;
  albumName: string;
  artist: string;
  genre: string;
  coverURL: string;
  owner: string;
  /** Song ids in the order they were added. */
  songs: string[];
  date_created: Timestamp | null;
}
