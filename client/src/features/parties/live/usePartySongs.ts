import { useEffect, useState } from "react";

import type { Party } from "../../../records/party";
import type { SongItem } from "../../../records/song";
import { readSongs } from "../../../services/songs";

/**
 * The party's songs in queue order, songs that no longer exist left out; read again whenever
 * `trackIds` or `currentTrackIndex` changes. The last list stays shown until the next arrives.
 */
export function usePartySongs(party: Party | null): SongItem[] {
  const [songs, setSongs] = useState<SongItem[]>([]);
  const key = party ? JSON.stringify([party.trackIds, party.currentTrackIndex]) : null;

  useEffect(() => {
    if (key === null) return;
    const [trackIds] = JSON.parse(key) as [string[], number];
    let current = true;
    readSongs(trackIds).then(
      (loaded) => {
        if (current) setSongs(loaded);
      },
      (error: unknown) => console.error("❌ Party songs error:", error),
    );
    return () => {
      current = false;
    };
  }, [key]);

  return songs;
}
