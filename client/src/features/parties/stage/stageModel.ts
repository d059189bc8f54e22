import type { PartyParticipant } from "../../../records/partyParticipant";
import { isFan } from "../../../records/partyParticipant";

export type StageSectionTitle = "Artist" | "Co-Hosts" | "Speaking on Stage" | "Fans";

export interface StageSection {
  title: StageSectionTitle;
  people: PartyParticipant[];
}

/** Fans who raised a hand and may not speak yet: the moderation's queue. */
export function raisedHands(participants: readonly PartyParticipant[]): PartyParticipant[] {
  return participants.filter((entry) => isFan(entry) && entry.handRaised && !entry.canSpeak);
}

/** Fans who may speak. */
export function activeSpeakers(participants: readonly PartyParticipant[]): PartyParticipant[] {
  return participants.filter((entry) => isFan(entry) && entry.canSpeak);
}

/**
 * The stage's sections in order, each only with members: the artist, the co-hosts, the fans
 * who may speak and, for the host side only, the other fans.
 */
export function stageSections(
  participants: readonly PartyParticipant[],
  hostSide: boolean,
): StageSection[] {
  const sections: StageSection[] = [
    { title: "Artist", people: participants.filter((entry) => entry.role === "artist") },
    { title: "Co-Hosts", people: participants.filter((entry) => entry.role === "cohost") },
    { title: "Speaking on Stage", people: activeSpeakers(participants) },
  ];
  if (hostSide) {
    sections.push({
      title: "Fans",
      people: participants.filter((entry) => isFan(entry) && !entry.canSpeak),
    });
  }
  return sections.filter((section) => section.people.length > 0);
}
