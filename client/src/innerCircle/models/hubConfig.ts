import { kDefaultAccent } from "../theme/palette";

/** What the hub shows of `users/{artistId}/premiumHub/config`. */
export interface HubConfig {
  accentColorHex: string;
  headerImageURL: string;
  /** Key of the background theme; the theme reads an unknown key as "default". */
  backgroundColor: string;
}

/** A hub without a configuration record. */
export const kDefaultHubConfig: HubConfig = {
  accentColorHex: kDefaultAccent,
  headerImageURL: "",
  backgroundColor: "default",
};

const kFields = ["accentColorHex", "headerImageURL", "backgroundColor"] as const;

/**
 * The configuration to show after the stored record changed: each field is replaced only by a
 * present, non-empty text, so a field removed later keeps the value shown before.
 */
export function nextHubConfig(
  shown: HubConfig,
  stored: Record<string, unknown> | undefined,
): HubConfig {
  const next = { ...shown };
  for (const field of kFields) {
    const value = stored?.[field];
    if (typeof value === "string" && value !== "") next[field] = value;
  }
  return next;
}
