import { NextIcon, PauseIcon, PlayIcon, PreviousIcon } from "../../components/icons";
import type { Player } from "../PlayerContext";

/** Previous, play or pause (following the engine), next. */
export function PlayerControls({ player }: { player: Player }) {
  return (
    <div className="player-controls">
      <button
        type="button"
        className="player-icon-button"
        aria-label="Previous"
        onClick={player.skipPrevious}
      >
        <PreviousIcon />
      </button>
      <button
        type="button"
        className="player-icon-button player-play"
        aria-label={player.isPlaying ? "Pause" : "Play"}
        onClick={player.togglePlay}
      >
        {player.isPlaying ? <PauseIcon /> : <PlayIcon />}
      </button>
      <button
        type="button"
        className="player-icon-button"
        aria-label="Next"
        onClick={player.skipNext}
      >
        <NextIcon />
      </button>
    </div>
  );
}
