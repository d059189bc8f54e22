import type { Timestamp } from "@lyravine/sdk";

import { stampField } from "./fieldReaders";

/** The tier a support record grants. */
export type SupportTier = "fan" | "premium";

/** How a listener supports an artist; "none" without a support record. */
export type SupportLevel = "premium" | "fan" | "none";

/**
 * `users/{artist}/fans/{fan}` and `users/{fan}/fan_of/{artist}`, written by the service (and
 * once by registration, as an artist's own record without a tier).
 */
export interface SupportRecord {
  tier: SupportTier;
  /** The start of the membership; only the artist's side carries it. */
  became_at: Timestamp | null;
}

/** Only "premium" is premium: a missing tier (the older records, the self record) is a fan. */
export function tierOf(fields: Record<string, unknown>): SupportTier {
  return fields["tier"] === "premium" ? "premium" : "fan";
}

/** A support record's fields as readers see them. */
export function readSupportRecord(fields: Record<string, unknown>): SupportRecord {
  return { tier: tierOf(fields), became_at: stampField(fields["became_at"]) };
}

/** The support level a record grants; `fields` is undefined when there is no record. */
export function supportLevelOf(fields: Record<string, unknown> | undefined): SupportLevel {
  return fields === undefined ? "none" : tierOf(fields);
}
