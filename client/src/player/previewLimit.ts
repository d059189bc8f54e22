/** A listener who does not support the artist hears at most this many seconds of a song. */
export const kPreviewLimitSeconds = 20;
/** A supporter's start is reported once the position first lies in [30, 35). */
const kStreamWindowStart = 30;
const kStreamWindowEnd = 35;

/** Whether playback at `position` must stop: only a non-fan's audio is cut, at 20 seconds. */
export function mustStop(position: number, isFan: boolean): boolean {
  return !isFan && position >= kPreviewLimitSeconds;
}

/** Resuming is refused where playback would have to stop at once. */
export function mayResume(position: number, isFan: boolean): boolean {
  return !mustStop(position, isFan);
}

/** Where a seek lands: a non-fan never gets past the preview limit. */
export function seekTarget(seconds: number, isFan: boolean): number {
  const target = Math.max(0, seconds);
  return isFan ? target : Math.min(target, kPreviewLimitSeconds);
}

/**
 * Whether this time update reports the stream: a fan, not yet reported for this start, inside
 * the window. A jump over the window never lands in it, so it reports nothing.
 */
export function reportsStream(position: number, isFan: boolean, reported: boolean): boolean {
  return isFan && !reported && position >= kStreamWindowStart && position < kStreamWindowEnd;
}

/** The length the views show: the real one for a fan, at most the preview limit otherwise. */
export function shownDuration(duration: number, isFan: boolean): number {
  const known = Number.isFinite(duration) && duration > 0 ? duration : 0;
  return isFan ? known : Math.min(known, kPreviewLimitSeconds);
}
