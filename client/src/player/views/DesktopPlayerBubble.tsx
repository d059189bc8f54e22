import { type MouseEvent, useEffect, useRef, useState } from "react";

import { CloseIcon } from "../../components/icons";
import { timeText } from "../../utils/timeText";
import type { Player } from "../PlayerContext";
import { shownDuration } from "../previewLimit";
import type { PlayerItem } from "../types";

import { ArtistLink } from "./ArtistLink";
import { PlayerControls } from "./PlayerControls";
import { PlayerOptions } from "./PlayerOptions";
import { PlayerSlider } from "./PlayerSlider";
import { useDominantColour } from "./useDominantColour";

interface Point {
  x: number;
  y: number;
}

interface BubbleProps {
  player: Player;
  song: PlayerItem;
  onClose(): void;
}

/** Presses on controls work the control; only the rest of the panel starts a drag. */
function isControl(target: EventTarget): boolean {
  return target instanceof Element && target.closest("button, input, a") !== null;
}

/**
 * The floating player of wide windows. Dragged, it stays where it was dropped; it is made anew
 * on every opening, so it always opens at its corner.
 */
export function DesktopPlayerBubble({ player, song, onClose }: BubbleProps) {
  const colour = useDominantColour(song.coverURL);
  const panel = useRef<HTMLDivElement>(null);
  const [topLeft, setTopLeft] = useState<Point | null>(null);
  const [grab, setGrab] = useState<Point | null>(null);

  useEffect(() => {
    if (!grab) return;
    const onMove = (event: globalThis.MouseEvent) => {
      setTopLeft({ x: event.clientX - grab.x, y: event.clientY - grab.y });
    };
    const onUp = () => setGrab(null);
    document.addEventListener("mousemove", onMove);
    document.addEventListener("mouseup", onUp);
    return () => {
      document.removeEventListener("mousemove", onMove);
      document.removeEventListener("mouseup", onUp);
    };
  }, [grab]);

  const onMouseDown = (event: MouseEvent) => {
    const box = panel.current?.getBoundingClientRect();
    if (!box || isControl(event.target)) return;
    setGrab({ x: event.clientX - box.left, y: event.clientY - box.top });
  };

  const place = topLeft ? { left: topLeft.x, top: topLeft.y, right: "auto", bottom: "auto" } : {};
  const background = colour ? { background: `linear-gradient(to bottom, ${colour}, #111)` } : {};

  return (
    <div
      ref={panel}
      className="player-bubble"
      data-testid="player-bubble"
      style={{ ...place, ...background }}
      onMouseDown={onMouseDown}
    >
      <div className="player-bubble-top">
        <button type="button" className="player-icon-button" aria-label="Close" onClick={onClose}>
          <CloseIcon />
        </button>
        <PlayerOptions song={song} />
      </div>
      <img
        className="player-bubble-cover"
        src={song.coverURL || undefined}
        alt={song.title}
        draggable={false}
      />
      <div className="player-title">{song.title}</div>
      <div className="player-album">{song.album}</div>
      <ArtistLink song={song} className="is-bold" />
      <PlayerSlider player={player} />
      <div className="player-time">
        {timeText(player.currentTime)} / {timeText(shownDuration(player.duration, player.isFan))}
      </div>
      <PlayerControls player={player} />
    </div>
  );
}
