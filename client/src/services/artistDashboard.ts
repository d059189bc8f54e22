import { collection, type DocumentData, getCountFromServer, getDocs } from "@lyravine/sdk";

import { db } from "../backend";
import { tierOf } from "../records/support";

/** The artist's monthly share per supporter, in thousandths of a euro so that sums stay exact. */
const kFanShareMillis = 635;
const kPremiumShareMillis = 2840;

export interface SupportFigures {
  fans: number;
  premiumFans: number;
  /** Rounded half up: 0.635 € a fan and 2.84 € a premium fan make 3.48 €, not 3.47 €. */
  revenueCents: number;
}

export interface SongFigures {
  id: string;
  title: string;
  streams: number;
  saved: number;
  playlists: number;
}

export const kNoSupport: SupportFigures = { fans: 0, premiumFans: 0, revenueCents: 0 };

/** A record without `tier` is a plain fan. */
export function supportFiguresOf(records: DocumentData[]): SupportFigures {
  const premiumFans = records.filter((record) => tierOf(record) === "premium").length;
  const fans = records.length - premiumFans;
  const millis = fans * kFanShareMillis + premiumFans * kPremiumShareMillis;
  return { fans, premiumFans, revenueCents: Math.round(millis / 10) };
}

/** Highest streams first; equal streams keep the order in which they were read. */
export function rankByStreams(songs: SongFigures[]): SongFigures[] {
  return [...songs].sort((a, b) => b.streams - a.streams);
}

export async function readSupportFigures(uid: string): Promise<SupportFigures> {
  const snapshot = await getDocs(collection(db, "users", uid, "fans"));
  return supportFiguresOf(snapshot.docs.map((record) => record.data() ?? {}));
}

async function countOf(path: string[]): Promise<number> {
  const answer = await getCountFromServer(collection(db, ...path));
  return answer.data().count;
}

/** Every song of the artist with its saver and playlist-add counts, all requested at once. */
export async function readSongFigures(uid: string): Promise<SongFigures[]> {
  const snapshot = await getDocs(collection(db, "users", uid, "songs"));
  const songs = await Promise.all(
    snapshot.docs.map(async (song): Promise<SongFigures> => {
      const data = song.data() ?? {};
      const songPath = ["users", uid, "songs", song.id];
      const [saved, playlists] = await Promise.all([
        countOf([...songPath, "saved_by"]),
        countOf([...songPath, "playlists_from"]),
      ]);
      return {
        id: song.id,
        title: typeof data["title"] === "string" ? data["title"] : "",
        streams: typeof data["streams"] === "number" ? data["streams"] : 0,
        saved,
        playlists,
      };
    }),
  );
  return rankByStreams(songs);
}
