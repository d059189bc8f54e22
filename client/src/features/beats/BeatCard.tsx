import { type Beat, tagLabel } from "../../records/beat";

const kFallbackCover = "/placeholder.jpg";

export interface BeatCardProps {
  beat: Beat;
  /** The signed-in user; their beats get "Anfragen anzeigen" and "Delete". */
  uid: string;
  isCurrent: boolean;
  isPlaying: boolean;
  /** 0 to 1, shown on the current card only. */
  progress: number;
  onToggleLike: () => void;
  onRequest: () => void;
  onShowRequests: () => void;
  onDelete: () => void;
  onPlayPause: () => void;
  onNext: () => void;
  onPrevious: () => void;
}

/** One beat: cover, names, genres, tags, plays, likes, its own controls and progress line. */
export default function BeatCard(props: BeatCardProps) {
  const { beat, uid, isCurrent, isPlaying } = props;
  const isOwn = beat.uid === uid;
  const liked = beat.likes.includes(uid);
  const playing = isCurrent && isPlaying;
  return (
    <article className="beat-card" data-testid="beat-card" data-beat-id={beat.id}>
      <img className="beat-card-cover" src={beat.coverURL || kFallbackCover} alt="" />
      <div className="beat-card-body">
        <h3 className="beat-card-title">{`${beat.producer} – ${beat.title}`}</h3>
        <p className="beat-card-genres">{beat.genres.join(", ")}</p>
        <p className="beat-card-tags">{beat.tags.map(tagLabel).join(" ")}</p>
        <p className="beat-card-streams">{`▶ ${beat.streams}`}</p>
        <div className="beat-card-actions">
          <button
            type="button"
            className={liked ? "beat-like beat-like-on" : "beat-like"}
            aria-label={liked ? "Unlike" : "Like"}
            aria-pressed={liked}
            onClick={props.onToggleLike}
          >
            {liked ? "♥" : "♡"} <span className="beat-like-count">{beat.likes.length}</span>
          </button>
          {isOwn ? (
            <button type="button" onClick={props.onShowRequests}>
              Anfragen anzeigen
            </button>
          ) : (
            <button type="button" onClick={props.onRequest}>
              Send Request
            </button>
          )}
          {isOwn && (
            <button type="button" className="beat-delete" onClick={props.onDelete}>
              Delete
            </button>
          )}
        </div>
      </div>
      <div className="beat-card-player">
        <button type="button" aria-label="Previous" onClick={props.onPrevious}>
          ⏮
        </button>
        <button type="button" aria-label={playing ? "Pause" : "Play"} onClick={props.onPlayPause}>
          {playing ? "⏸" : "▶"}
        </button>
        <button type="button" aria-label="Next" onClick={props.onNext}>
          ⏭
        </button>
      </div>
      <div className="beat-card-progress" aria-hidden="true">
        <div
          className="beat-card-progress-fill"
          style={{ width: `${(isCurrent ? props.progress : 0) * 100}%` }}
        />
      </div>
    </article>
  );
}
