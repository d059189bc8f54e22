import { type TouchEvent, useRef } from "react";
import { createPortal } from "react-dom";

import { ChevronDownIcon } from "../../components/icons";
import { timeText } from "../../utils/timeText";
import type { Player } from "../PlayerContext";
import { mustStop, shownDuration } from "../previewLimit";
import type { PlayerItem } from "../types";

import { ArtistLink } from "./ArtistLink";
import { PlayerControls } from "./PlayerControls";
import { PlayerOptions } from "./PlayerOptions";
import { PlayerSlider } from "./PlayerSlider";

/** A downward swipe longer than this closes the sheet. */
const kCloseSwipePixels = 120;

interface FullPlayerProps {
  player: Player;
  song: PlayerItem;
  onClose(): void;
}

/** The full-screen player of narrow windows, attached to the page body above everything. */
export function MobileFullPlayer({ player, song, onClose }: FullPlayerProps) {
  const touchStartY = useRef<number | null>(null);

  const onTouchStart = (event: TouchEvent) => {
    touchStartY.current = event.touches[0]?.clientY ?? null;
  };
  const onTouchEnd = (event: TouchEvent) => {
    const start = touchStartY.current;
    const end = event.changedTouches[0]?.clientY;
    touchStartY.current = null;
    if (start !== null && end !== undefined && end - start > kCloseSwipePixels) onClose();
  };

  const previewEnded = mustStop(player.currentTime, player.isFan);

  return createPortal(
    <div className="mobile-player" onTouchStart={onTouchStart} onTouchEnd={onTouchEnd}>
      <div className="mobile-player-top">
        <button type="button" className="player-icon-button" aria-label="Close" onClick={onClose}>
          <ChevronDownIcon />
        </button>
        <div className="mobile-player-handle" />
        <PlayerOptions song={song} />
      </div>
      {previewEnded && (
        <p className="mobile-player-notice">
          Preview ended – Become a fan to listen to the full song
        </p>
      )}
      <img className="mobile-player-cover" src={song.coverURL || undefined} alt={song.title} />
      <div className="player-title">{song.title}</div>
      <ArtistLink song={song} />
      <PlayerSlider player={player} />
      <div className="mobile-player-times">
        <span>{timeText(player.currentTime)}</span>
        <span>{timeText(shownDuration(player.duration, player.isFan))}</span>
      </div>
      <PlayerControls player={player} />
    </div>,
    document.body,
  );
}
