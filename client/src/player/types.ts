import type { SongItem } from "../records/song";

/**
 * What the player takes: a song item, or any item carrying the same fields. Chart views hand
 * items whose `songID` names the song; `album` is shown when present.
 */
export type PlayerItem = Pick<
  SongItem,
  "id" | "title" | "artist" | "artistID" | "songURL" | "previewURL" | "coverURL"
> &
  Partial<Pick<SongItem, "album" | "songID">> & {
    /** An Inner Circle exclusive: kept outside the catalogue and its charts, so never reported. */
    isExclusive?: boolean;
  };
