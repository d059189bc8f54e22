import { type TouchEvent, useRef, useState } from "react";

import type { Player } from "../PlayerContext";
import type { PlayerItem } from "../types";

import { ArtistLink } from "./ArtistLink";
import { PlayerControls } from "./PlayerControls";
import { PlayerOptions } from "./PlayerOptions";
import { PlayerSlider } from "./PlayerSlider";
import { useDominantColour } from "./useDominantColour";

/** A horizontal swipe longer than this minimises (right) or restores (left) the bar. */
const kSwipePixels = 80;

interface BottomPlayerProps {
  player: Player;
  song: PlayerItem;
  isNarrow: boolean;
  onExpand(): void;
}

/** The bar along the bottom of the window, right of the sidebar. */
export function BottomPlayer({ player, song, isNarrow, onExpand }: BottomPlayerProps) {
  const colour = useDominantColour(song.coverURL);
  const [minimised, setMinimised] = useState(false);
  const touchStartX = useRef<number | null>(null);

  const onTouchStart = (event: TouchEvent) => {
    touchStartX.current = event.touches[0]?.clientX ?? null;
  };
  const onTouchEnd = (event: TouchEvent) => {
    const start = touchStartX.current;
    const end = event.changedTouches[0]?.clientX;
    touchStartX.current = null;
    if (!isNarrow || start === null || end === undefined) return;
    if (end - start > kSwipePixels) setMinimised(true);
    else if (start - end > kSwipePixels) setMinimised(false);
  };

  if (isNarrow && minimised) {
    return (
      <div
        className="bottom-player is-minimised"
        onTouchStart={onTouchStart}
        onTouchEnd={onTouchEnd}
      >
        <img
          className="bottom-player-cover"
          src={song.coverURL || undefined}
          alt={song.title}
          onClick={() => {
            setMinimised(false);
            onExpand();
          }}
        />
      </div>
    );
  }

  return (
    <div
      className="bottom-player"
      data-testid="bottom-player"
      style={colour ? { background: `linear-gradient(to right, ${colour}, #111)` } : undefined}
      onTouchStart={onTouchStart}
      onTouchEnd={onTouchEnd}
    >
      <img
        className="bottom-player-cover"
        src={song.coverURL || undefined}
        alt={song.title}
        onClick={onExpand}
      />
      <div className="bottom-player-text">
        <button type="button" className="player-title" onClick={onExpand}>
          {song.title}
        </button>
        <ArtistLink song={song} />
      </div>
      <PlayerControls player={player} />
      <PlayerSlider player={player} />
      <PlayerOptions song={song} />
    </div>
  );
}
