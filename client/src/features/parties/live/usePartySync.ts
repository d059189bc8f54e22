import { useEffect, useRef } from "react";

import { partyAudio } from "../../../player/partyAudio";
import type { Party } from "../../../records/party";
import type { SongItem } from "../../../records/song";
import type { ServiceClock } from "../../../services/partyLive";
import { fullSongAddress } from "../../../services/songAudio";

import { type AppliedPair, positionAt, syncActionOf } from "./partySync";

/**
 * Makes the party's audio follow the record: on every change of the record or of the loaded
 * songs (once the service's clock is known) it stops, pauses, resumes or starts the current
 * song at the position the record implies. The audio stops when the view closes.
 */
export function usePartySync(
  party: Party | null,
  songs: readonly SongItem[],
  clock: ServiceClock | null,
): void {
  const applied = useRef<AppliedPair | null>(null);
  /** Counts starts, so a start whose address arrives after a newer operation gives up. */
  const operations = useRef(0);
  const addressPending = useRef(false);

  useEffect(() => {
    const pending = operations;
    return () => {
      pending.current += 1;
      partyAudio.stop();
    };
  }, []);

  useEffect(() => {
    if (!party || !clock) return;
    const action = syncActionOf(party, applied.current, songs);
    if (action.kind === "stop" || action.kind === "pause") {
      operations.current += 1;
      addressPending.current = false;
      if (action.kind === "stop") partyAudio.stop();
      else partyAudio.pause();
    } else if (action.kind === "resume") {
      // The pair's own start is still on its way; resuming now would replay the song before.
      if (!addressPending.current) partyAudio.resume();
    } else if (action.kind === "play") {
      const { song, pair } = action;
      applied.current = pair;
      const operation = (operations.current += 1);
      addressPending.current = true;
      fullSongAddress(song.songURL).then(
        (address) => {
          if (operation !== operations.current) return;
          addressPending.current = false;
          partyAudio.play(address, () => positionAt(pair.startedAtMs, clock.now()));
        },
        (error: unknown) => {
          if (operation === operations.current) addressPending.current = false;
          console.error("🎵 Party playback error:", error);
        },
      );
    }
  }, [party, songs, clock]);
}
