import type { TourRecord } from "../../records/tour";
import { toWebAddress, type WebAddress } from "../../utils/webAddress";

const kCalendarTemplate = "https://calendar.google.com/calendar/render";
const kMapSearch = "https://www.google.com/maps/search/";

function withQuery(base: string, parameters: [string, string][]): string {
  const query = parameters.map(([name, value]) => `${name}=${encodeURIComponent(value)}`).join("&");
  return `${base}?${query}`;
}

/** The instant in the calendar's compact UTC form, e.g. 20270303T190000Z. */
function compactUtc(instant: Date): string {
  return instant
    .toISOString()
    .replace(/\.\d{3}/, "")
    .replace(/[-:]/g, "");
}

/**
 * A calendar event for the concert, or null for a tour without a date. The event starts and
 * ends at the concert's start: the record knows no length.
 */
export function calendarAddress(tour: TourRecord): string | null {
  if (!tour.date) return null;
  const start = compactUtc(tour.date.toDate());
  return withQuery(kCalendarTemplate, [
    ["action", "TEMPLATE"],
    ["text", tour.concertName || "Concert"],
    ["dates", `${start}/${start}`],
    ["details", `${tour.venue}, ${tour.city}, ${tour.country}`],
    ["location", tour.location],
  ]);
}

/** A map search for `place`. */
export function mapAddress(place: string): string {
  return withQuery(kMapSearch, [
    ["api", "1"],
    ["query", place],
  ]);
}

/** The map search for the tour's venue. */
export function tourMapAddress(tour: TourRecord): string {
  return mapAddress(`${tour.venue}, ${tour.location}, ${tour.city}, ${tour.country}`);
}

/**
 * The ticket shop to open, or null when the tour offers no ticket button (tickets not sold, or
 * no shop given). The shop address was typed by the artist: only a web address passes.
 */
export function ticketAddress(tour: TourRecord): WebAddress | null {
  if (!tour.ticketsAvailable || tour.ticketPlatform.trim() === "") return null;
  return toWebAddress(tour.ticketPlatform);
}
