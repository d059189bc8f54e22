import { useState } from "react";

import { isHostSide, type Party } from "../../../records/party";
import type { PartyParticipant } from "../../../records/partyParticipant";
import {
  mute,
  muteAllFans,
  toggleOwnHand,
  toggleVoice,
  unmuteSelf,
} from "../../../services/partyParticipants";
import { voiceService } from "../../../voice/appVoice";

import { ModerationPanel } from "./ModerationPanel";
import { raisedHands } from "./stageModel";
import "./Stage.css";

export interface VoiceControlsProps {
  party: Party;
  participants: readonly PartyParticipant[];
  uid: string | null;
}

/** What the own "Mute Myself" / "Unmute Myself" control does, if it is offered. */
function hostSelfControl(
  party: Party,
  own: PartyParticipant | undefined,
): "mute" | "unmute" | null {
  if (!own || !party.voiceEnabled) return null;
  if (own.canSpeak) return "mute";
  return own.role === "artist" || own.role === "cohost" ? "unmute" : null;
}

/**
 * The voice status and controls of the live view: the host side opens and closes the voice,
 * moderates fans and mutes itself; guests raise a hand and may mute themselves, but only the
 * host side lets them speak again.
 */
export function VoiceControls({ party, participants, uid }: VoiceControlsProps) {
  const [moderationShown, setModerationShown] = useState(false);
  const hostSide = isHostSide(party, uid);
  const own = participants.find((entry) => entry.id === uid);

  // Every control is a click, the moment engines allow the voice audio to start.
  const onClick = (write: () => Promise<void>) => () => {
    voiceService.startAudio();
    write().catch((error: unknown) => console.error("❌ Voice control error:", error));
  };

  const chip = (
    <span className={`voice-chip${party.voiceEnabled ? " voice-chip-active" : ""}`}>
      {party.voiceEnabled ? "Voice active" : "Voice off"}
    </span>
  );

  if (!hostSide) {
    return (
      <div className="voice-controls">
        {chip}
        <button
          type="button"
          disabled={!own}
          onClick={onClick(async () => {
            if (own) await toggleOwnHand(party.id, own);
          })}
        >
          {own?.handRaised ? "Hand down" : "Raise Hand"}
        </button>
        {own?.canSpeak && (
          <button type="button" onClick={onClick(() => mute(party.id, own.id))}>
            Mute Myself
          </button>
        )}
      </div>
    );
  }

  const selfControl = hostSelfControl(party, own);
  return (
    <div className="voice-controls">
      {chip}
      <button
        type="button"
        onClick={() => {
          voiceService.startAudio();
          setModerationShown((shown) => !shown);
        }}
      >
        {moderationShown ? "Hide Moderation" : `Moderation (${raisedHands(participants).length})`}
      </button>
      <button
        type="button"
        onClick={onClick(async () => {
          if (uid !== null) await toggleVoice(party.id, uid, party.voiceEnabled);
        })}
      >
        {party.voiceEnabled ? "Close Voice" : "Open Voice"}
      </button>
      {own && selfControl === "mute" && (
        <button type="button" onClick={onClick(() => mute(party.id, own.id))}>
          Mute Myself
        </button>
      )}
      {own && selfControl === "unmute" && (
        <button type="button" onClick={onClick(() => unmuteSelf(party.id, own.id))}>
          Unmute Myself
        </button>
      )}
      <button type="button" onClick={onClick(() => muteAllFans(party.id, participants))}>
        Mute ALL
      </button>
      {moderationShown && (
        <ModerationPanel
          partyId={party.id}
          participants={participants}
          onGesture={() => voiceService.startAudio()}
        />
      )}
    </div>
  );
}
