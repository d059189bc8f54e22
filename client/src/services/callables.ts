import { httpsCallable } from "@lyravine/sdk";

import { functions } from "../backend";

/** Every callable runs in this region; the shared functions handle is bound to it. */
export const kFunctionsRegion = "europe-west3";

export type InteractionType = "stream" | "save" | "playlist";

export interface SongInteraction {
  songId: string;
  artistId: string;
  type: InteractionType;
  country: string;
  /** Sent with streams only. */
  playSeconds?: number;
}

export interface ArtistPayload {
  artistUid: string;
}

export interface PartyPayload {
  partyId: string;
}

/** A page address answered by the payment callables; read it through `pageUrlOf`. */
export interface PageResult {
  url?: unknown;
}

export interface CityQuestion {
  city: string;
  country: string;
}

/** Where the service placed a typed city; `found` false when it knows no such city. */
export interface CityLookup {
  found: boolean;
  city?: string;
  countryCode?: string;
  latitude?: number;
  longitude?: number;
}

export interface InteractionResult {
  counted?: boolean;
}

/** Name → [what is sent, what comes back as `data`]. */
interface CallableTable {
  trackSongInteractionV3: [SongInteraction, InteractionResult | null];
  createCheckoutSessionV2: [ArtistPayload, PageResult | null];
  createPremiumCheckoutSessionV2: [ArtistPayload, PageResult | null];
  cancelSubscriptionV2: [ArtistPayload, unknown];
  createStripeAccountV2: [undefined, PageResult | null];
  getStripeDashboardLinkV2: [undefined, PageResult | null];
  deleteStripeDataV2: [undefined, unknown];
  createPartyCheckoutSessionV2: [PartyPayload, PageResult | null];
  startListeningPartyV2: [PartyPayload, unknown];
  joinListeningPartyV2: [PartyPayload, unknown];
  lookUpCityV1: [CityQuestion, CityLookup | null];
  createGoldCheckoutSessionV1: [undefined, PageResult | null];
}

export type CallableName = keyof CallableTable;

/** Calls a backend function as the signed-in user and answers its `data`. */
export async function callFunction<Name extends CallableName>(
  name: Name,
  ...payload: CallableTable[Name][0] extends undefined ? [] : [CallableTable[Name][0]]
): Promise<CallableTable[Name][1]> {
  const call = httpsCallable<CallableTable[Name][0], CallableTable[Name][1]>(functions, name);
  const result = await call(...(payload as [CallableTable[Name][0]]));
  return result.data;
}

/**
 * The page address of a payment callable's answer, or null when it has none. Only web
 * addresses count: the answer is loaded into a window of ours, where a `javascript:` address
 * would run in our origin.
 */
export function pageUrlOf(result: PageResult | null | undefined): string | null {
  const url = result?.url;
  if (typeof url !== "string") return null;
  try {
    const { protocol } = new URL(url);
    return protocol === "https:" || protocol === "http:" ? url : null;
  } catch {
    return null;
  }
}
