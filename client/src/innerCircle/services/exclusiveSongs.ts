import { collection, onSnapshot, type Unsubscribe } from "@lyravine/sdk";

import { db } from "../../backend";
import type { SongItem } from "../../records/song";
import { songItemOf } from "../../services/songs";

/** Newest `date_added` first; a song without one comes last. */
export function newestSongsFirst(songs: readonly SongItem[]): SongItem[] {
  const millis = (song: SongItem) => song.date_added?.toMillis() ?? Number.NEGATIVE_INFINITY;
  return [...songs].sort((a, b) => {
    const [first, second] = [millis(a), millis(b)];
    return first === second ? 0 : first > second ? -1 : 1;
  });
}

/**
 * Calls `onSongs` with the artist's exclusive songs, newest first, at once and after every
 * change. Sorted here rather than by the service, which would leave out a song without a date.
 */
export function listenToExclusiveSongs(
  artistId: string,
  onSongs: (songs: SongItem[]) => void,
  onError: (failure: Error) => void,
): Unsubscribe {
  return onSnapshot(
    collection(db, "users", artistId, "premiumSongs"),
    (snapshot) => {
      const songs = snapshot.docs.map((entry) => songItemOf(entry.id, entry.data() ?? {}));
      onSongs(newestSongsFirst(songs));
    },
    onError,
  );
}
