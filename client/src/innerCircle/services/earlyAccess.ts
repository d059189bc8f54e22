import { collection, onSnapshot, query, type Unsubscribe, where } from "@lyravine/sdk";

import { db } from "../../backend";
import type { SongItem } from "../../records/song";
import { songItemOf } from "../../services/songs";

/**
 * The early-access song of `songs` at `moment` (ms): its window opened at or before the moment
 * and its final release lies after it; of several, the one whose window opened first.
 */
export function earlyAccessSongAt(songs: readonly SongItem[], moment: number): SongItem | null {
  const open = songs.filter(
    (song) =>
      song.isEarlyAccess === true &&
      song.earlyAccessDate !== undefined &&
      song.finalReleaseDate !== undefined &&
      song.earlyAccessDate.toMillis() <= moment &&
      song.finalReleaseDate.toMillis() > moment,
  );
  open.sort((a, b) => (a.earlyAccessDate?.toMillis() ?? 0) - (b.earlyAccessDate?.toMillis() ?? 0));
  return open[0] ?? null;
}

/**
 * Calls `onSong` with the artist's early-access song at `openedAt` (ms), at once and after every
 * change of the artist's early-access songs. The moment stays fixed, so a song whose final
 * release passes while the hub is open stays shown until the hub is opened again.
 */
export function listenToEarlyAccessSong(
  artistId: string,
  openedAt: number,
  onSong: (song: SongItem | null) => void,
  onError: (failure: Error) => void,
): Unsubscribe {
  const earlyAccess = query(
    collection(db, "songs"),
    where("artistID", "==", artistId),
    where("isEarlyAccess", "==", true),
  );
  return onSnapshot(
    earlyAccess,
    (snapshot) => {
      const songs = snapshot.docs.map((entry) => songItemOf(entry.id, entry.data() ?? {}));
      onSong(earlyAccessSongAt(songs, openedAt));
    },
    onError,
  );
}
