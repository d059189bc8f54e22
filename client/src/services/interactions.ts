import { auth } from "../backend";

import { callFunction, type InteractionType, type SongInteraction } from "./callables";

/** An item as the tracking needs it: chart items name the song by `songID`. */
export interface TrackedItem {
  id: string;
  songID?: string;
  artistID?: string;
  artistId?: string;
}

/**
 * The listener's country: the region of the locale tag, "GLOBAL" without one. The region is
 * taken by its role, not its place, so a script subtag ("zh-Hant-TW") is never reported.
 */
export function countryOf(localeTag: string): string {
  try {
    return new Intl.Locale(localeTag).region ?? "GLOBAL";
  } catch {
    return "GLOBAL";
  }
}

function resolvedCountry(): string {
  return countryOf(new Intl.DateTimeFormat().resolvedOptions().locale);
}

/** The report as the backend takes it; `playSeconds` only when it is a positive count. */
export function interactionOf(
  item: TrackedItem,
  type: InteractionType,
  country: string,
  playSeconds?: number,
): SongInteraction {
  const report: SongInteraction = {
    songId: item.songID || item.id,
    artistId: item.artistID || item.artistId || "",
    type,
    country,
  };
  if (playSeconds) report.playSeconds = playSeconds;
  return report;
}

/**
 * Reports one interaction; answers whether the backend counted it. Never rejects: tracking
 * must not disturb what the listener just did.
 */
async function track(item: TrackedItem, type: InteractionType, playSeconds?: number) {
  if (!auth.currentUser) return false;
  try {
    const result = await callFunction(
      "trackSongInteractionV3",
      interactionOf(item, type, resolvedCountry(), playSeconds),
    );
    if (typeof result?.counted === "boolean") {
      console.log("✅ tracked:", type, "counted:", result.counted);
      return result.counted;
    }
    return true;
  } catch (error) {
    console.error("❌ trackSongInteractionV3 error:", error);
    return false;
  }
}

export function trackStream(item: TrackedItem, seconds: number): Promise<boolean> {
  return track(item, "stream", seconds);
}

export function trackSave(item: TrackedItem): Promise<boolean> {
  return track(item, "save");
}

export function trackPlaylistAdd(item: TrackedItem): Promise<boolean> {
  return track(item, "playlist");
}
