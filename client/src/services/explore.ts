import {
  collection,
  getDocs,
  limit,
  orderBy,
  query,
  type QueryConstraint,
  where,
} from "@lyravine/sdk";

import { db } from "../backend";
import type { PlaylistRecord } from "../records/playlist";
import type { SongItem } from "../records/song";
import type { UserRecord } from "../records/user";
import { genreChartKey } from "../utils/genreChartKey";
import { getBerlinISOWeek } from "../utils/weekKey";

import { readArtistChart, readChart } from "./charts";
import { playlistOf } from "./playlists";
import { readSongs, songItemOf } from "./songs";
import { readUser, userRecordOf } from "./users";

/** The highest code point in common use: a prefix range ends at the key followed by it. */
const kPrefixEnd = "\uf8ff";

/** Genre playlists list only playlists with more than this share of one genre, in percent. */
const kGenreShareAbove = 65;
const kMaxGenrePlaylists = 30;

function prefixRange(field: string, key: string): QueryConstraint[] {
  return [where(field, ">=", key), where(field, "<=", key + kPrefixEnd)];
}

async function readUsers(...constraints: QueryConstraint[]): Promise<UserRecord[]> {
  const snapshot = await getDocs(query(collection(db, "users"), ...constraints));
  return snapshot.docs.map((entry) => userRecordOf(entry.id, entry.data() ?? {}));
}

async function readPlaylists(...constraints: QueryConstraint[]): Promise<PlaylistRecord[]> {
  const snapshot = await getDocs(query(collection(db, "playlists"), ...constraints));
  return snapshot.docs.map((entry) => playlistOf(entry.id, entry.data() ?? {}));
}

async function readSongItems(...constraints: QueryConstraint[]): Promise<SongItem[]> {
  const snapshot = await getDocs(query(collection(db, "songs"), ...constraints));
  return snapshot.docs.map((entry) => songItemOf(entry.id, entry.data() ?? {}));
}

/** Released songs whose lower-case title begins with `key`, ascending by that title. */
export function searchSongs(key: string): Promise<SongItem[]> {
  return readSongItems(where("preRelease", "==", false), ...prefixRange("title_lower", key));
}

/**
 * Artists whose lower-case name begins with `key`, ascending by that name; an artist who chose
 * not to be found (`isVisibleInSearch` false) is left out.
 */
export async function searchArtists(key: string): Promise<UserRecord[]> {
  const artists = await readUsers(where("isArtist", "==", true), ...prefixRange("name_lower", key));
  return artists.filter((artist) => artist.isVisibleInSearch);
}

/** Public playlists whose lower-case name begins with `key`, ascending by that name. */
export function searchPlaylists(key: string): Promise<PlaylistRecord[]> {
  return readPlaylists(where("isPublic", "==", true), ...prefixRange("name_lower", key));
}

/** The artist of the week: the first artist the service marked hottest; null without one. */
export async function readFeaturedArtist(): Promise<UserRecord | null> {
  const [first] = await readUsers(
    where("isArtist", "==", true),
    where("isHottestArtist", "==", true),
  );
  return first ?? null;
}

/** Public playlists by score, highest first; a playlist without a score is not listed. */
export function readTopPlaylists(): Promise<PlaylistRecord[]> {
  return readPlaylists(where("isPublic", "==", true), orderBy("playlistScore", "desc"));
}

/** Every song of the genre, in the store's default order. */
export function readGenreSongs(genre: string): Promise<SongItem[]> {
  return readSongItems(where("genre_lower", "==", genre.toLowerCase()));
}

/** Public playlists mostly of the genre, most liked first, at most 30. */
export function readGenrePlaylists(genre: string): Promise<PlaylistRecord[]> {
  return readPlaylists(
    where("isPublic", "==", true),
    where("dominantGenre", "==", genre.toLowerCase()),
    where("genrePercentage", ">", kGenreShareAbove),
    orderBy("likeCount", "desc"),
    limit(kMaxGenrePlaylists),
  );
}

/**
 * The genre's song chart of this Berlin week in ranking order, songs that no longer exist left
 * out; empty when the week has no such chart.
 */
export async function readGenreChartSongs(genre: string): Promise<SongItem[]> {
  const entries = await readChart(getBerlinISOWeek(), genreChartKey(genre));
  return readSongs((entries ?? []).map((entry) => entry.songId));
}

/**
 * The genre's artist chart of this Berlin week, highest score first; entries without a score
 * and artists who no longer exist are left out.
 */
export async function readGenreChartArtists(genre: string): Promise<UserRecord[]> {
  const entries = await readArtistChart(getBerlinISOWeek(), genreChartKey(genre));
  const ranked = (entries ?? [])
    .filter((entry) => entry.score !== 0)
    .sort((a, b) => b.score - a.score);
  const artists = await Promise.all(ranked.map((entry) => readUser(entry.artistId)));
  return artists.filter((artist) => artist !== null);
}
