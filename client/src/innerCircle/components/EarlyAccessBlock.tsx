import { showNotice } from "../../components/alerts";
import { usePlayerActions } from "../../player/PlayerContext";
import type { SongItem } from "../../records/song";
import { mediumDate } from "../theme/formats";

import { OwnerChip } from "./OwnerChip";

interface EarlyAccessBlockProps {
  song: SongItem | null;
  accent: string;
  isOwner: boolean;
}

/** The early-access release, which the player takes as a queue of one. */
export function EarlyAccessBlock({ song, accent, isOwner }: EarlyAccessBlockProps) {
  const { playSong } = usePlayerActions();
  const release = mediumDate(song?.finalReleaseDate?.toDate());

  return (
    <section className="ic-card ic-early-access">
      <div className="ic-early-head">
        <span className="ic-badge" style={{ color: accent, borderColor: accent }}>
          EARLY ACCESS
        </span>
        {isOwner && (
          <OwnerChip
            label="Manage"
            accent={accent}
            onClick={() => showNotice("Manage Early Access")}
          />
        )}
      </div>
      {song ? (
        <div className="ic-early-song">
          <img src={song.coverURL} alt="" />
          <div>
            <h3>{song.title || "Untitled"}</h3>
            <p className="ic-subdued">
              {release ? `Exclusive before release (${release})` : "Exclusive before release"}
            </p>
          </div>
          <button
            type="button"
            className="ic-primary"
            style={{ background: accent }}
            onClick={() => playSong(song, [song])}
          >
            LISTEN FIRST
          </button>
        </div>
      ) : (
        <div className="ic-early-song">
          <div>
            <h3>Nothing yet</h3>
            <p className="ic-subdued">No upcoming exclusive releases.</p>
          </div>
          <button type="button" className="ic-primary" disabled>
            —
          </button>
        </div>
      )}
    </section>
  );
}
