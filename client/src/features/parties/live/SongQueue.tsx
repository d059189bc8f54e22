import { useState } from "react";

import type { Party } from "../../../records/party";
import type { SongItem } from "../../../records/song";
import { playQueueEntry } from "../../../services/partyLive";

import { movedEntry } from "./hostPlayback";

interface SongQueueProps {
  party: Party;
  /** The loaded songs; the queue keeps them as they were when it opened. */
  songs: readonly SongItem[];
}

/**
 * The host side's queue: a click plays that song from its beginning; dragging an entry onto
 * another moves it there in this view only, so "Next Song" still follows `trackIds`.
 */
export function SongQueue({ party, songs }: SongQueueProps) {
  const [entries, setEntries] = useState(() => [...songs]);
  const [dragged, setDragged] = useState<number | null>(null);

  function play(song: SongItem) {
    const index = party.trackIds.indexOf(song.id);
    if (index < 0) return;
    playQueueEntry(party.id, index).catch((error: unknown) =>
      console.error("Error playing song:", error),
    );
  }

  function dropOn(target: number) {
    if (dragged !== null) setEntries((shown) => movedEntry(shown, dragged, target));
    setDragged(null);
  }

  return (
    <section className="party-queue">
      <h2>Song Queue</h2>
      <ol>
        {entries.map((song, index) => (
          <li
            key={`${song.id}-${index}`}
            draggable
            onDragStart={() => setDragged(index)}
            onDragOver={(event) => event.preventDefault()}
            onDrop={(event) => {
              event.preventDefault();
              dropOn(index);
            }}
            onDragEnd={() => setDragged(null)}
          >
            <button type="button" className="party-queue-entry" onClick={() => play(song)}>
              {song.coverURL && <img src={song.coverURL} alt="" />}
              <strong>{song.title}</strong>
              <span>{song.artist}</span>
            </button>
          </li>
        ))}
      </ol>
    </section>
  );
}
