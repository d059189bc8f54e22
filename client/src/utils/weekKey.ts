// Weekly charts are keyed by the ISO 8601 week of Berlin's calendar date ("2026-W51"), whatever
// the device's own time zone, so every listener reads the same week at the same moment.

const kDayMs = 86_400_000;

const kBerlinDate = new Intl.DateTimeFormat("en-CA", {
  timeZone: "Europe/Berlin",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
});

function berlinDateUtcMs(instant: Date): number {
  const parts = Object.fromEntries(
    kBerlinDate.formatToParts(instant).map((part) => [part.type, Number(part.value)]),
  );
  return Date.UTC(parts["year"] ?? 0, (parts["month"] ?? 1) - 1, parts["day"] ?? 1);
}

function twoDigits(week: number): string {
  return String(week).padStart(2, "0");
}

/** The week key of `instant` (now by default) in Berlin's calendar. */
export function getBerlinISOWeek(instant: Date = new Date()): string {
  const date = berlinDateUtcMs(instant);
  const weekday = (new Date(date).getUTCDay() + 6) % 7; // Monday 0 … Sunday 6
  // A week belongs to the year of its Thursday.
  const thursday = date + (3 - weekday) * kDayMs;
  const year = new Date(thursday).getUTCFullYear();
  const week = 1 + Math.floor((thursday - Date.UTC(year, 0, 1)) / (7 * kDayMs));
  return `${year}-W${twoDigits(week)}`;
}

/** 53 when 1 January is a Thursday, or a Wednesday in a leap year; 52 otherwise. */
export function isoWeeksIn(year: number): number {
  const firstDay = new Date(Date.UTC(year, 0, 1)).getUTCDay();
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return firstDay === 4 || (leap && firstDay === 3) ? 53 : 52;
}

/** The week before `weekKey`; null for a text that is no week key. */
export function previousWeekKey(weekKey: string): string | null {
  const match = /^(\d{4})-W(\d{2})$/.exec(weekKey);
  if (!match) return null;
  const year = Number(match[1]);
  const week = Number(match[2]);
  if (week < 1 || week > isoWeeksIn(year)) return null;
  if (week > 1) return `${year}-W${twoDigits(week - 1)}`;
  return `${year - 1}-W${twoDigits(isoWeeksIn(year - 1))}`;
}
