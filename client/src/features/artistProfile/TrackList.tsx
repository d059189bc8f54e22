import type { SongItem } from "../../records/song";

import { releaseText, releaseTimeOf } from "./releaseText";
import { SongMenu } from "./SongMenu";
import { displayOrder, isLocked, playQueue } from "./trackOrder";

interface TrackListProps {
  ownerId: string;
  viewer: string | null;
  /** The owner's songs, newest first. */
  songs: readonly SongItem[];
  pinned: readonly string[];
  onPlay(song: SongItem, queue: readonly SongItem[]): void;
  onAddToPlaylist(song: SongItem): void;
}

function releaseLine(song: SongItem): string | null {
  const release = releaseTimeOf(song.finaleReleaseDate);
  return release === null ? null : releaseText(release, Date.now());
}

/**
 * "Top Tracks": pinned songs first, each group newest first. A click on a row plays its song
 * with the owner's playable songs as the queue; locked rows are shown but do not react.
 */
export function TrackList(props: TrackListProps) {
  const { ownerId, viewer, songs, pinned, onPlay, onAddToPlaylist } = props;
  const pins = new Set(pinned);
  const queue = playQueue(songs);
  return (
    <section className="artist-tracks">
      <h2>Top Tracks</h2>
      <ol className="artist-track-list">
        {displayOrder(songs, pinned).map((song, index) => {
          const locked = isLocked(song);
          const release = locked ? releaseLine(song) : null;
          return (
            <li
              key={song.id}
              className={locked ? "artist-track artist-track-locked" : "artist-track"}
              aria-disabled={locked || undefined}
              onClick={locked ? undefined : () => onPlay(song, queue)}
            >
              <span className="artist-track-position">
                {locked ? (
                  "🔒"
                ) : (
                  <>
                    <span className="artist-track-number">{index + 1}</span>
                    <span className="artist-track-play" aria-hidden="true">
                      ▶
                    </span>
                  </>
                )}
              </span>
              <img className="artist-track-cover" src={song.coverURL || undefined} alt="" />
              <div className="artist-track-text">
                <strong className="artist-track-title">
                  {song.title}
                  {pins.has(song.id) && <span className="artist-badge">PINNED</span>}
                  {locked && <span className="artist-badge artist-badge-locked">Pre-Release</span>}
                </strong>
                <span className="artist-track-album">
                  {song.album}
                  {release !== null && ` • ${release}`}
                </span>
              </div>
              {!locked && (
                <SongMenu
                  song={song}
                  ownerId={ownerId}
                  viewer={viewer}
                  onAddToPlaylist={onAddToPlaylist}
                />
              )}
            </li>
          );
        })}
      </ol>
    </section>
  );
}
