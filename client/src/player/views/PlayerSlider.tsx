import type { Player } from "../PlayerContext";
import { seekTarget, shownDuration } from "../previewLimit";

/** Runs from 0 to the shown duration; a non-fan moving it past 20 seconds lands at 20. */
export function PlayerSlider({ player }: { player: Player }) {
  const max = shownDuration(player.duration, player.isFan);
  return (
    <input
      type="range"
      className="player-slider"
      aria-label="Position"
      min={0}
      max={max}
      step="any"
      value={Math.min(player.currentTime, max)}
      onChange={(event) => player.seekTo(seekTarget(Number(event.target.value), player.isFan))}
    />
  );
}
