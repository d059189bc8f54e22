/** What a countdown reads once the start has come. */
export const kLiveRightNow = "LIVE RIGHT NOW";

const kMinute = 60;
const kHour = 60 * kMinute;
const kDay = 24 * kHour;

/** Whole seconds from `nowMs` until `startMs`, rounded down. */
export function remainingSeconds(startMs: number, nowMs: number): number {
  return Math.floor((startMs - nowMs) / 1000);
}

/**
 * "{d}d {h}h {m}m {s}s", leaving out days and then hours while they are 0; zero or fewer
 * seconds read "LIVE RIGHT NOW".
 */
export function formatCountdown(seconds: number): string {
  if (seconds <= 0) return kLiveRightNow;
  const days = Math.floor(seconds / kDay);
  const hours = Math.floor((seconds % kDay) / kHour);
  const minutes = Math.floor((seconds % kHour) / kMinute);
  const rest = `${minutes}m ${seconds % kMinute}s`;
  if (days > 0) return `${days}d ${hours}h ${rest}`;
  if (hours > 0) return `${hours}h ${rest}`;
  return rest;
}
