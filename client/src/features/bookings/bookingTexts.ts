const kDayMonthYear: Intl.DateTimeFormatOptions = {
  day: "numeric",
  month: "short",
  year: "numeric",
};

// A bare ISO day names a calendar day, which the platform reads as UTC midnight: shown in the
// viewer's zone it could fall on the day before.
const kIsoDay = /^\d{4}-\d{2}-\d{2}$/;

/**
 * The requested date as typed, read as a date and shown as "3 Mar 2027"; text that is no date
 * shows as the platform's "Invalid Date".
 */
export function requestedDateText(typed: string): string {
  const trimmed = typed.trim();
  const options = kIsoDay.test(trimmed) ? { ...kDayMonthYear, timeZone: "UTC" } : kDayMonthYear;
  return new Date(trimmed).toLocaleDateString("en-GB", options);
}

/** When the request arrived: "3 Mar 2027 • 14:05" (the time in the viewer's locale). */
export function receiptText(arrived: Date | null): string {
  if (!arrived) return "";
  const day = arrived.toLocaleDateString("en-GB", kDayMonthYear);
  const time = arrived.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  return `${day} • ${time}`;
}
