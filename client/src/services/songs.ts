import {
  collection,
  doc,
  type DocumentData,
  getDoc,
  getDocs,
  query,
  serverTimestamp,
  Timestamp,
  where,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import { flagField, numberField, stampField, textField } from "../records/fieldReaders";
import type {
  ChartMetrics,
  NewSongRecord,
  ReleaseMoment,
  SongCredits,
  SongItem,
  SongObject,
} from "../records/song";

import { uploadResumable } from "./storage";

/** Everything an upload decides about a new song; the rest of the record follows from it. */
export interface NewSongInput extends Omit<SongCredits, "lyrics"> {
  songID: string;
  artistID: string;
  artist: string;
  title: string;
  album: string;
  /** Album songs only. */
  albumID?: string;
  genre: string;
  /** The lyrics text while the lyrics switch is on, else null. */
  lyrics: string | null;
  songURL: string;
  previewURL: string;
  coverURL: string;
}

function zeroChartMetrics(): ChartMetrics {
  return {
    weeklyScore: 0,
    weeklyStreams: 0,
    weeklySaves: 0,
    weeklyPlaylistAdds: 0,
    weeklyShares: 0,
    weeklyByCountry: {},
  };
}

/** Storage object of a song: audio is stored as .m4a whatever its real format. */
export function songObjectPath(songID: string, object: SongObject): string {
  switch (object) {
    case "audio":
      return `songs/${songID}.m4a`;
    case "preview":
      return `previews/${songID}.wav`;
    case "cover":
      return `covers/${songID}.jpg`;
  }
}

/** Uploads one of the song's objects with progress in percent; answers its download address. */
export function uploadSongObject(
  songID: string,
  object: SongObject,
  file: Blob,
  onProgress?: (percent: number) => void,
): Promise<string> {
  return uploadResumable(file, songObjectPath(songID, object), onProgress);
}

/** The whole record an upload writes; lower-cased companions use the locale-free mapping. */
export function newSongRecord(input: NewSongInput): NewSongRecord {
  const { lyrics, albumID, ...fields } = input;
  const record: NewSongRecord = {
    ...fields,
    title_lower: input.title.toLowerCase(),
    artist_lower: input.artist.toLowerCase(),
    genre_lower: input.genre.toLowerCase(),
    isInAlbum: albumID !== undefined,
    date_added: serverTimestamp(),
    streams: 0,
    chartMetrics: zeroChartMetrics(),
  };
  if (albumID !== undefined) record.albumID = albumID;
  const trimmed = lyrics?.trim() ?? "";
  if (trimmed !== "") record.lyrics = trimmed;
  return record;
}

function releaseMomentOf(value: unknown): ReleaseMoment | undefined {
  if (value instanceof Timestamp || typeof value === "string") return value;
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

/** The song item views show and the player takes, from the top-level copy. */
export function songItemOf(id: string, data: DocumentData): SongItem {
  const item: SongItem = {
    id,
    songID: textField(data["songID"]) || id,
    title: textField(data["title"]),
    artist: textField(data["artist"]),
    artistID: textField(data["artistID"]),
    album: textField(data["album"]),
    albumID: textField(data["albumID"]),
    isInAlbum: flagField(data["isInAlbum"]),
    genre: textField(data["genre"]),
    songURL: textField(data["songURL"]),
    previewURL: textField(data["previewURL"]),
    coverURL: textField(data["coverURL"]),
    date_added: stampField(data["date_added"]),
    streams: numberField(data["streams"]),
  };
  if (typeof data["preRelease"] === "boolean") item.preRelease = data["preRelease"];
  const finale = releaseMomentOf(data["finaleReleaseDate"]);
  if (finale !== undefined) item.finaleReleaseDate = finale;
  if (typeof data["isEarlyAccess"] === "boolean") item.isEarlyAccess = data["isEarlyAccess"];
  const earlyAccess = stampField(data["earlyAccessDate"]);
  if (earlyAccess) item.earlyAccessDate = earlyAccess;
  const release = stampField(data["finalReleaseDate"]);
  if (release) item.finalReleaseDate = release;
  if (typeof data["duration"] === "number") item.duration = data["duration"];
  return item;
}

/**
 * Writes both copies whole in one commit, the top-level copy first, then the artist's: a refused
 * copy leaves neither behind.
 */
export async function createSong(record: NewSongRecord): Promise<void> {
  const batch = writeBatch(db);
  batch.set(doc(db, "songs", record.songID), { ...record });
  batch.set(doc(db, "users", record.artistID, "songs", record.songID), { ...record });
  await batch.commit();
}

/** One read of the top-level copy; null when the song no longer exists. */
export async function readSong(songID: string): Promise<SongItem | null> {
  const data = (await getDoc(doc(db, "songs", songID))).data();
  return data ? songItemOf(songID, data) : null;
}

/** Resolves ids concurrently, keeping their order and skipping songs that no longer exist. */
export async function readSongs(songIDs: readonly string[]): Promise<SongItem[]> {
  const songs = await Promise.all(songIDs.map((id) => readSong(id)));
  return songs.filter((song) => song !== null);
}

/** Every song of the artist's copies `users/{owner}/songs`, in the order read. */
export async function readOwnerSongs(owner: string): Promise<SongItem[]> {
  const snapshot = await getDocs(collection(db, "users", owner, "songs"));
  return snapshot.docs.map((entry) => songItemOf(entry.id, entry.data() ?? {}));
}

/** The artist's songs among the top-level copies, in the store's order. */
export async function readArtistSongs(artistID: string): Promise<SongItem[]> {
  const snapshot = await getDocs(query(collection(db, "songs"), where("artistID", "==", artistID)));
  return snapshot.docs.map((entry) => songItemOf(entry.id, entry.data() ?? {}));
}
