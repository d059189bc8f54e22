import type { Party } from "../records/party";
import type { PartyParticipant } from "../records/partyParticipant";

import { roleFor, type VoiceRole } from "./VoiceService";

/** What one live view remembers of its own voice steps. */
export interface ViewVoice {
  /** The view asked to join; a join that failed counts too, until voice is closed. */
  joined: boolean;
  /** The role the view asked for last. */
  role: VoiceRole | null;
}

export const kNotJoined: ViewVoice = { joined: false, role: null };

export type VoiceStep =
  | { kind: "none" }
  | { kind: "leave" }
  | { kind: "join"; channelId: string; token: string; maySpeak: boolean }
  | { kind: "applyRole"; maySpeak: boolean };

export interface VoiceDecision {
  step: VoiceStep;
  view: ViewVoice;
}

/** Voice is wanted while the party is live, its voice open and its token provided. */
export function isVoiceWanted(party: Party): boolean {
  return party.status === "live" && party.voiceEnabled && party.voice.token !== "";
}

/**
 * The step that brings this view's voice in line with the records, and what the view then
 * remembers. Nothing happens until the party, the participants, the user and the user's own
 * participant record are all known.
 */
export function decideVoiceStep(
  party: Party | null,
  participants: readonly PartyParticipant[],
  uid: string | null,
  view: ViewVoice,
): VoiceDecision {
  const unchanged: VoiceDecision = { step: { kind: "none" }, view };
  const own = participants.find((participant) => participant.id === uid);
  if (!party || !own) return unchanged;
  if (!isVoiceWanted(party)) {
    return view.joined ? { step: { kind: "leave" }, view: kNotJoined } : unchanged;
  }
  const role = roleFor(own.canSpeak);
  if (!view.joined) {
    return {
      step: { kind: "join", channelId: party.id, token: party.voice.token, maySpeak: own.canSpeak },
      view: { joined: true, role },
    };
  }
  if (role === view.role) return unchanged;
  return { step: { kind: "applyRole", maySpeak: own.canSpeak }, view: { joined: true, role } };
}
