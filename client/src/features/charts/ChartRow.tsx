import type { SongItem } from "../../records/song";

import { movementOf } from "./movement";

interface ChartRowProps {
  song: SongItem;
  position: number;
  /** Last week's place; undefined when the song was not listed. */
  previousPosition: number | undefined;
  /** Why the song ranks, in one line. */
  breakdown: string;
  onPlay(): void;
}

const kMedalClasses = ["", "is-gold", "is-silver", "is-bronze"];

/** One charted song: place, cover, title and artist, why it ranks, and how it moved. */
export default function ChartRow({
  song,
  position,
  previousPosition,
  breakdown,
  onPlay,
}: ChartRowProps) {
  const movement = movementOf(previousPosition, position);
  return (
    <li className="chart-row" onClick={onPlay}>
      <span className={`chart-row-position ${kMedalClasses[position] ?? ""}`}>
        #{position}
        {position === 1 && <span className="chart-row-crown">👑</span>}
      </span>
      <img className="chart-row-cover" src={song.coverURL || undefined} alt="" />
      <div className="chart-row-text">
        <strong>{song.title}</strong>
        <span>{song.artist}</span>
        <small className="chart-row-breakdown">{breakdown}</small>
      </div>
      <span className={`chart-row-movement is-${movement.kind}`}>{movement.mark}</span>
    </li>
  );
}
