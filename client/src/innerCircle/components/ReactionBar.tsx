import { useAuth } from "../../context/AuthContext";
import { useReactionBar } from "../hooks/useReactionBar";
import { kReactionKinds, type ReactionKind } from "../models/diaryPost";

interface ReactionBarProps {
  artistId: string;
  postId: string;
  authorId: string;
  counts: Record<ReactionKind, number>;
  glow: string;
}

/** The four kinds: switches without numbers for a fan, inert with counts for the author. */
export function ReactionBar({ artistId, postId, authorId, counts, glow }: ReactionBarProps) {
  const uid = useAuth().user?.uid ?? null;
  const isAuthor = uid !== null && uid === authorId;
  const { selected, tap } = useReactionBar(artistId, postId, isAuthor ? null : uid);

  if (isAuthor) {
    return (
      <div className="ic-reactions">
        {kReactionKinds.map((kind) => (
          <span key={kind} className="ic-reaction ic-reaction-author">
            {kind} {counts[kind]}
          </span>
        ))}
      </div>
    );
  }
  return (
    <div className="ic-reactions">
      {kReactionKinds.map((kind) => {
        const on = selected.includes(kind);
        return (
          <button
            key={kind}
            type="button"
            className={on ? "ic-reaction ic-reaction-on" : "ic-reaction"}
            aria-pressed={on}
            style={on ? { filter: `drop-shadow(0 0 6px ${glow})` } : undefined}
            onClick={(event) => {
              event.stopPropagation();
              tap(kind);
            }}
          >
            {kind}
          </button>
        );
      })}
    </div>
  );
}
