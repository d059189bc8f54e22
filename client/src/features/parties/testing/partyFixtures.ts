import type { Operator } from "../../../../test/server";

const kHourMs = 60 * 60 * 1000;

/** A time `hours` from now (negative: past), in the typed form the operator writes. */
export function hoursFromNow(hours: number): { $timestamp: number } {
  return { $timestamp: Math.round((Date.now() + hours * kHourMs) * 1000) };
}

/**
 * Writes `listeningParties/{id}` as a created party of `artistID` would look: scheduled and
 * free, starting in a day, unless `fields` says otherwise.
 */
export function seedParty(
  operator: Operator,
  id: string,
  artistID: string,
  fields: Record<string, unknown> = {},
): void {
  operator.setDoc(`listeningParties/${id}`, {
    title: id,
    artistID,
    coHostIDs: [],
    status: "scheduled",
    partyDate: hoursFromNow(24),
    createdAt: hoursFromNow(-1),
    trackIds: ["song-1"],
    currentTrackIndex: 0,
    trackStartedAt: null,
    playbackState: "idle",
    voiceEnabled: false,
    voice: { provider: "agora", token: "" },
    imageURL: "",
    promotionText: "",
    freeForAll: true,
    peopleMax: 100,
    price: 0,
    purchaseCount: 0,
    genre: "Pop",
    genre_lower: "pop",
    ...fields,
  });
}
