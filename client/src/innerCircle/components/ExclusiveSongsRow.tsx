import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";

import { kDefaultCover } from "./HubHeader";

/**
 * The exclusive songs, newest first; a click plays one with the whole list as its queue. They
 * live outside the catalogue and its charts, so the player reports no stream for them.
 */
export function ExclusiveSongsRow({ songs }: { songs: readonly SongItem[] }) {
  const { playSong } = usePlayerActions();
  const queue = songs.map((song) => ({ ...song, isExclusive: true }));
  return (
    <div className="ic-row">
      {queue.map((song) => (
        <button
          type="button"
          key={song.id}
          className="ic-song-card"
          onClick={() => playSong(song, queue)}
          onContextMenu={(event) => event.preventDefault()}
        >
          <img src={song.coverURL || kDefaultCover} alt="" />
          <span className="ic-drop-title">{song.title}</span>
        </button>
      ))}
    </div>
  );
}
