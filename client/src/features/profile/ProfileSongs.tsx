import { TrashIcon } from "../../components/icons";
import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";

import { BookmarkIcon } from "./ProfileIcons";

interface ProfileSongsProps {
  songs: SongItem[];
  pinned: readonly string[];
  onTogglePin: (song: SongItem) => void;
  onDelete: (song: SongItem) => void;
}

/** The single songs; a row plays its song with the shown list as the queue. */
export function ProfileSongs({ songs, pinned, onTogglePin, onDelete }: ProfileSongsProps) {
  const { playSong } = usePlayerActions();

  return (
    <section className="profile-section">
      <h2>Songs</h2>
      <ul className="profile-songs">
        {songs.map((song) => {
          const isPinned = pinned.includes(song.id);
          return (
            <li key={song.id} className="profile-song" onClick={() => playSong(song, songs)}>
              <img className="profile-song-cover" src={song.coverURL || undefined} alt="" />
              <div className="profile-song-text">
                <strong>
                  {song.title}
                  {isPinned && <span className="profile-pinned-badge">PINNED</span>}
                </strong>
                <span>{song.album}</span>
              </div>
              <button
                type="button"
                className="profile-icon-button"
                aria-label={isPinned ? `Unpin ${song.title}` : `Pin ${song.title}`}
                aria-pressed={isPinned}
                onClick={(event) => {
                  event.stopPropagation();
                  onTogglePin(song);
                }}
              >
                <BookmarkIcon filled={isPinned} />
              </button>
              <button
                type="button"
                className="profile-icon-button"
                aria-label={`Delete ${song.title}`}
                onClick={(event) => {
                  event.stopPropagation();
                  onDelete(song);
                }}
              >
                <TrashIcon />
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
