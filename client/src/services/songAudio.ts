import { getGrantedURL, isDownloadURL, ref } from "@lyravine/sdk";

import { storage } from "../backend";

import { signedInUid } from "./session";

/**
 * A granted address opens its song for an hour; one is reused for 45 minutes, so that starting
 * a song again costs no request and a reused address still covers a whole song's playback.
 */
const kReuseGrantMs = 45 * 60 * 1000;

interface KeptGrant {
  url: string;
  until: number;
}

/** Granted addresses by listener and stored address; the service still checks each request. */
const keptGrants = new Map<string, KeptGrant>();

function forgetLapsedGrants(now: number): void {
  for (const [key, kept] of keptGrants) {
    if (kept.until <= now) keptGrants.delete(key);
  }
}

/**
 * The address an audio element plays a song's full recording from, for a listener who may hear
 * it. The service opens full songs only to their listeners, and an audio element cannot send the
 * listener's credentials, so the service grants the listener a short-lived address of its own.
 * A recording that is not one of the service's objects plays from its stored address.
 */
export async function fullSongAddress(songURL: string): Promise<string> {
  if (!isDownloadURL(songURL)) return songURL;
  const key = `${signedInUid() ?? ""} ${songURL}`;
  const now = Date.now();
  const kept = keptGrants.get(key);
  if (kept && kept.until > now) return kept.url;
  const url = await getGrantedURL(ref(storage, songURL));
  forgetLapsedGrants(now);
  keptGrants.set(key, { url, until: now + kReuseGrantMs });
  return url;
}
