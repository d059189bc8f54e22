import type { DocumentData, FieldValue, Timestamp } from "@lyravine/sdk";

import { flagField, numberField, stampField, textField, textsField } from "./fieldReaders";

/** "scheduled", "live", "ended" or "cancelled"; any other stored text is kept as read. */
export type PartyStatus = "scheduled" | "live" | "ended" | "cancelled";

/** The audience limits the creation form offers. */
export type AudienceLimit = 100 | 500 | 1000;

export interface PartyVoice {
  /** Names the voice service. */
  provider: string;
  /** The channel's access token; the service writes it when the party starts. */
  token: string;
}

/**
 * `listeningParties/{partyId}` as readers see it, with its id: missing texts read as empty,
 * numbers as 0, lists as empty and timestamps as null (the earliest date when sorting).
 */
export interface Party {
  id: string;
  title: string;
  /** The host. */
  artistID: string;
  coHostIDs: string[];
  status: string;
  partyDate: Timestamp | null;
  createdAt: Timestamp | null;
  /** Song ids of the top-level `songs`, in playing order. */
  trackIds: string[];
  currentTrackIndex: number;
  trackStartedAt: Timestamp | null;
  pausedAt: Timestamp | null;
  playbackState: string;
  voiceEnabled: boolean;
  voice: PartyVoice;
  imageURL: string;
  promotionText: string;
  freeForAll: boolean;
  peopleMax: number;
  /** Euros; a party is paid when this is above 0, whatever `freeForAll` says. */
  price: number;
  purchaseCount: number;
  participantCount: number;
  waitingCount: number;
  genre: string;
  genre_lower: string;
}

/** What the creation form writes; the service stamps `createdAt`. */
export interface NewPartyRecord {
  title: string;
  artistID: string;
  coHostIDs: string[];
  status: "scheduled";
  partyDate: Timestamp;
  createdAt: FieldValue;
  trackIds: string[];
  currentTrackIndex: 0;
  trackStartedAt: null;
  playbackState: "idle";
  voiceEnabled: false;
  voice: PartyVoice;
  imageURL: string;
  promotionText: string;
  freeForAll: boolean;
  peopleMax: AudienceLimit;
  price: number;
  purchaseCount: 0;
  genre: string;
  genre_lower: string;
}

/** `listeningParties/{partyId}/reminders/{uid}`: the user asked to hear when it starts. */
export interface ReminderRecord {
  /** The writing device's clock. */
  createdAt: Timestamp;
}

function voiceOf(value: unknown): PartyVoice {
  const voice = (typeof value === "object" && value !== null ? value : {}) as DocumentData;
  return { provider: textField(voice["provider"]), token: textField(voice["token"]) };
}

export function partyOf(id: string, data: DocumentData): Party {
  return {
    id,
    title: textField(data["title"]),
    artistID: textField(data["artistID"]),
    coHostIDs: textsField(data["coHostIDs"]),
    status: textField(data["status"]),
    partyDate: stampField(data["partyDate"]),
    createdAt: stampField(data["createdAt"]),
    trackIds: textsField(data["trackIds"]),
    currentTrackIndex: numberField(data["currentTrackIndex"]),
    trackStartedAt: stampField(data["trackStartedAt"]),
    pausedAt: stampField(data["pausedAt"]),
    playbackState: textField(data["playbackState"]),
    voiceEnabled: flagField(data["voiceEnabled"]),
    voice: voiceOf(data["voice"]),
    imageURL: textField(data["imageURL"]),
    promotionText: textField(data["promotionText"]),
    freeForAll: flagField(data["freeForAll"]),
    peopleMax: numberField(data["peopleMax"]),
    price: numberField(data["price"]),
    purchaseCount: numberField(data["purchaseCount"]),
    participantCount: numberField(data["participantCount"]),
    waitingCount: numberField(data["waitingCount"]),
    genre: textField(data["genre"]),
    genre_lower: textField(data["genre_lower"]),
  };
}

export function isPaidParty(party: Party): boolean {
  return party.price > 0;
}

export function isPartyHost(party: Party, uid: string | null): boolean {
  return uid !== null && party.artistID === uid;
}

/** The host and the co-hosts, who share the host's controls and never need a ticket. */
export function isHostSide(party: Party, uid: string | null): boolean {
  return isPartyHost(party, uid) || (uid !== null && party.coHostIDs.includes(uid));
}

/** Start in milliseconds; a party without a start counts as `fallback`. */
function startOf(party: Party, fallback: number): number {
  return party.partyDate?.toMillis() ?? fallback;
}

/** The latest start first; a party without a start sorts as the earliest. */
export function latestStartFirst(parties: readonly Party[]): Party[] {
  return [...parties].sort(
    (a, b) => startOf(b, Number.NEGATIVE_INFINITY) - startOf(a, Number.NEGATIVE_INFINITY),
  );
}

/**
 * The parties whose genre is one of `selected`, both sides compared lower-cased; nothing
 * selected keeps every party.
 */
export function partiesOfGenres(parties: readonly Party[], selected: readonly string[]): Party[] {
  if (selected.length === 0) return [...parties];
  const wanted = new Set(selected.map((genre) => genre.toLowerCase()));
  return parties.filter((party) => wanted.has(party.genre.toLowerCase()));
}

/** The ids of the tickets, then of the participations, each once at its first place. */
export function mergePartyIds(
  tickets: readonly string[],
  participations: readonly string[],
): string[] {
  return [...new Set([...tickets, ...participations])];
}

/**
 * The upcoming parties (start at or after `nowMs`, or none), then the past ones, each group in
 * the given order.
 */
export function upcomingFirst(parties: readonly Party[], nowMs: number): Party[] {
  const isUpcoming = (party: Party) => startOf(party, nowMs) >= nowMs;
  return [...parties.filter(isUpcoming), ...parties.filter((party) => !isUpcoming(party))];
}
