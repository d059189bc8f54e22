/**
 * The start the artist typed into the date-and-time field (local time), or null when the field
 * is empty or cannot be read as a date.
 */
export function concertStartOf(typed: string): Date | null {
  if (typed.trim() === "") return null;
  const start = new Date(typed);
  return Number.isNaN(start.getTime()) ? null : start;
}
