import type { PartyParticipant } from "../../../records/partyParticipant";
import { letSpeak, mute } from "../../../services/partyParticipants";

import { activeSpeakers, raisedHands } from "./stageModel";

interface ModerationPanelProps {
  partyId: string;
  participants: readonly PartyParticipant[];
  /** Runs first in every click, so the voice audio may start. */
  onGesture: () => void;
}

function nameOf(participant: PartyParticipant): string {
  return participant.displayName || participant.id;
}

/** The host side's lists of raised hands and of fans who may speak. */
export function ModerationPanel({ partyId, participants, onGesture }: ModerationPanelProps) {
  const hands = raisedHands(participants);
  const speakers = activeSpeakers(participants);
  const run = (write: Promise<void>) =>
    write.catch((error: unknown) => console.error("❌ Moderation error:", error));
  return (
    <div className="party-moderation">
      <h3>Raised Hands</h3>
      {hands.length === 0 ? (
        <p>No raised hands</p>
      ) : (
        <ul>
          {hands.map((fan) => (
            <li key={fan.id}>
              <span>{nameOf(fan)}</span>
              <button
                type="button"
                onClick={() => {
                  onGesture();
                  void run(letSpeak(partyId, fan.id));
                }}
              >
                Let Speak
              </button>
            </li>
          ))}
        </ul>
      )}
      <h3>Active Speakers</h3>
      {speakers.length === 0 ? (
        <p>No active speakers</p>
      ) : (
        <ul>
          {speakers.map((fan) => (
            <li key={fan.id}>
              <span>{nameOf(fan)}</span>
              <button
                type="button"
                onClick={() => {
                  onGesture();
                  void run(mute(partyId, fan.id));
                }}
              >
                Mute
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
