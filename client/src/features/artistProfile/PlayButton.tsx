import { usePlayer } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";

import { playQueue } from "./trackOrder";

interface PlayButtonProps {
  /** The owner's songs, newest first. */
  songs: readonly SongItem[];
  wide: boolean;
}

/**
 * Pauses while one of the owner's songs plays; otherwise starts the newest playable song with
 * the playable songs as the queue (a paused song starts anew from the newest, it is not resumed).
 */
export function PlayButton({ songs, wide }: PlayButtonProps) {
  const { currentSong, isPlaying, playSong, togglePlay } = usePlayer();
  const ownerPlaying =
    isPlaying && currentSong != null && songs.some((song) => song.id === currentSong.id);

  const onClick = () => {
    if (ownerPlaying) {
      togglePlay();
      return;
    }
    const queue = playQueue(songs);
    const newest = queue[0];
    if (newest) playSong(newest, queue);
  };

  const label = ownerPlaying ? "Pause" : "Play";
  return (
    <button type="button" className="artist-play" onClick={onClick}>
      {wide ? `${ownerPlaying ? "❚❚" : "▶"} ${label}` : label}
    </button>
  );
}
