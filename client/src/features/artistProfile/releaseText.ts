import type { ReleaseMoment } from "../../records/song";

const kDayMs = 86_400_000;

/** Milliseconds since the epoch of a stored release moment; null when it names no date. */
export function releaseTimeOf(moment: ReleaseMoment | undefined): number | null {
  if (moment === undefined) return null;
  // Some records store the moment as text or a number of milliseconds instead of a timestamp.
  const time = typeof moment === "object" ? moment.toMillis() : new Date(moment).getTime();
  return Number.isFinite(time) ? time : null;
}

/**
 * When a locked song comes out, counted in whole days rounded up from `now`: a release 20 hours
 * away is tomorrow, one 30 hours away is in 2 days.
 */
export function releaseText(releaseMs: number, nowMs: number, locale?: string): string {
  const days = Math.ceil((releaseMs - nowMs) / kDayMs);
  if (days <= 0) return "Available now";
  if (days === 1) return "Available tomorrow";
  if (days <= 7) return `Available in ${days} days`;
  const date = new Date(releaseMs).toLocaleDateString(locale, { month: "short", day: "numeric" });
  return `Available ${date}`;
}
