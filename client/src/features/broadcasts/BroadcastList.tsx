import { TrashIcon } from "../../components/icons";
import {
  type BroadcastRecord,
  kReactions,
  reactionOf,
  type ReactionType,
} from "../../records/broadcast";
import { deleteBroadcast, react } from "../../services/broadcasts";

import type { KeyedQueue } from "./keyedQueue";
import { useBroadcasts } from "./useBroadcasts";

interface Props {
  author: string;
  viewer: string;
  /** Changes when the author's broadcasts must be read anew (after posting). */
  version: number;
  /** Reactions on one broadcast wait for each other across the whole view. */
  reactions: KeyedQueue;
}

/** The broadcasts of an expanded card, newest first, with their reactions. */
export function BroadcastList({ author, viewer, version, reactions }: Props) {
  const [broadcasts, reload] = useBroadcasts(author, version);

  // A second click decided on the read the first one changed would hold two reactions, which
  // the service refuses; so it waits, and each reaction reads the broadcast afresh.
  const onReact = (broadcast: BroadcastRecord, type: ReactionType) =>
    void reactions.run(`${author}/${broadcast.broadcastID}`, async () => {
      try {
        await react(author, broadcast.broadcastID, viewer, type);
      } catch (error) {
        console.error("❌ Fehler beim Reagieren:", error);
      }
      await reload();
    });

  const onDelete = async (broadcast: BroadcastRecord) => {
    try {
      await deleteBroadcast(author, broadcast.broadcastID);
    } catch (error) {
      console.error("❌ Fehler beim Löschen des Broadcasts:", error);
    }
    await reload();
  };

  if (broadcasts === undefined) return <p className="broadcasts-loading">Loading...</p>;
  return (
    <ul className="broadcast-list">
      {broadcasts.map((broadcast) => {
        const own = reactionOf(broadcast, viewer);
        return (
          <li key={broadcast.broadcastID} className="broadcast">
            <p className="broadcast-text">{broadcast.broadcastText}</p>
            {author === viewer && (
              <button
                type="button"
                className="broadcast-delete"
                aria-label="Delete Broadcast"
                onClick={() => void onDelete(broadcast)}
              >
                <TrashIcon />
              </button>
            )}
            <div className="broadcast-reactions">
              {kReactions.map(({ type, emoji }) => (
                <button
                  key={type}
                  type="button"
                  className={own === type ? "broadcast-reaction is-own" : "broadcast-reaction"}
                  aria-pressed={own === type}
                  onClick={() => onReact(broadcast, type)}
                >
                  {emoji} {broadcast[type].length}
                </button>
              ))}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
