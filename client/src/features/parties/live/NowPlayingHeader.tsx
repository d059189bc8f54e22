import { useEffect, useEffectEvent, useState } from "react";

import type { Party } from "../../../records/party";
import type { SongItem } from "../../../records/song";
import type { ServiceClock } from "../../../services/partyLive";

import { kIdleTimeLabel, type SongProgress, songProgressOf } from "./nowPlaying";

interface NowPlayingHeaderProps {
  party: Party;
  song: SongItem;
  clock: ServiceClock;
}

/**
 * The current song with its bar and time label, recomputed once a second on the service's
 * clock, the first time one second after it is shown; a party without a start keeps the label.
 */
export function NowPlayingHeader({ party, song, clock }: NowPlayingHeaderProps) {
  const [progress, setProgress] = useState<SongProgress | null>(null);
  const tick = useEffectEvent(() => {
    const next = songProgressOf(party, song, clock.now());
    if (next) setProgress(next);
  });

  useEffect(() => {
    const timer = setInterval(tick, 1000);
    return () => clearInterval(timer);
  }, []);

  return (
    <section className="party-now-playing">
      {song.coverURL && <img className="party-now-playing-cover" src={song.coverURL} alt="" />}
      <div className="party-now-playing-text">
        <strong>{song.title}</strong>
        <span>{song.artist}</span>
        <div className="party-now-playing-bar">
          <div
            className="party-now-playing-fill"
            style={{ width: `${(progress?.fraction ?? 0) * 100}%` }}
          />
        </div>
        <span className="party-now-playing-time">{progress?.label ?? kIdleTimeLabel}</span>
      </div>
    </section>
  );
}
