import type { DocumentData, Timestamp } from "@lyravine/sdk";

import { flagField, stampField, textField } from "./fieldReaders";

/** "artist" (the host), "cohost" or "fan"; any other stored text is kept as read. */
export type ParticipantRole = "artist" | "cohost" | "fan";

/**
 * `listeningParties/{partyId}/participants/{uid}` as readers see it, with the uid as `id`: one
 * per person in the live party. Missing texts read as empty, flags as false.
 */
export interface PartyParticipant {
  id: string;
  role: string;
  /** May send voice; the host side moderates it, everyone may turn their own off. */
  canSpeak: boolean;
  handRaised: boolean;
  /** Server time of admission. */
  joinedAt: Timestamp | null;
  /** Name in the moderation lists; empty when none was stored. */
  displayName: string;
}

export function participantOf(id: string, data: DocumentData): PartyParticipant {
  return {
    id,
    role: textField(data["role"]),
    canSpeak: flagField(data["canSpeak"]),
    handRaised: flagField(data["handRaised"]),
    joinedAt: stampField(data["joinedAt"]),
    displayName: textField(data["displayName"]),
  };
}

export function isFan(participant: PartyParticipant): boolean {
  return participant.role === "fan";
}
