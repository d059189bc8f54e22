/** The position after `current` in a list of `length`, wrapping; the first with none played. */
export function nextPosition(current: number | null, length: number): number | null {
  if (length === 0) return null;
  if (current === null) return 0;
  return (current + 1) % length;
}

/** The position before `current` in a list of `length`, wrapping; the last with none played. */
export function previousPosition(current: number | null, length: number): number | null {
  if (length === 0) return null;
  if (current === null) return length - 1;
  return (current - 1 + length) % length;
}

/** Played time over length, 0 while the length is unknown. */
export function progressOf(currentTime: number, duration: number): number {
  return Number.isFinite(duration) && duration > 0 ? currentTime / duration : 0;
}
