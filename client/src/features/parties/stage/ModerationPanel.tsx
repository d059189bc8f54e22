import type { PartyParticipant } from "../../../records/partyParticipant";
import { letSpeak, mute } from "../../../services/partyParticipants";

import { activeSpeakers, raisedHands } from "./stageModel";

interface ModerationPanelProps {
  partyId: string;
  participants: readonly PartyParticipant[];
  /** Runs first in every click, so the voice audio may start. */
  onGesture: () => void;
}

interface FanListProps {
  title: string;
  emptyText: string;
  fans: readonly PartyParticipant[];
  actionLabel: string;
  onAction: (fan: PartyParticipant) => void;
}

function nameOf(participant: PartyParticipant): string {
  return participant.displayName || participant.id;
}

function FanList({ title, emptyText, fans, actionLabel, onAction }: FanListProps) {
  return (
    <>
      <h3>{title}</h3>
      {fans.length === 0 ? (
        <p>{emptyText}</p>
      ) : (
        <ul>
          {fans.map((fan) => (
            <li key={fan.id}>
              <span>{nameOf(fan)}</span>
              <button type="button" onClick={() => onAction(fan)}>
                {actionLabel}
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

/** The host side's lists of raised hands and of fans who may speak. */
export function ModerationPanel({ partyId, participants, onGesture }: ModerationPanelProps) {
  const run =
    (write: (partyId: string, uid: string) => Promise<void>) => (fan: PartyParticipant) => {
      onGesture();
      write(partyId, fan.id).catch((error: unknown) =>
        console.error("❌ Moderation error:", error),
      );
    };
  return (
    <div className="party-moderation">
      <FanList
        title="Raised Hands"
        emptyText="No raised hands"
        fans={raisedHands(participants)}
        actionLabel="Let Speak"
        onAction={run(letSpeak)}
      />
      <FanList
        title="Active Speakers"
        emptyText="No active speakers"
        fans={activeSpeakers(participants)}
        actionLabel="Mute"
        onAction={run(mute)}
      />
    </div>
  );
}
