import type { TourRecord } from "../../records/tour";

/** "{venue} — {city}, {country}" */
export function placeLine(tour: TourRecord): string {
  return `${tour.venue} — ${tour.city}, ${tour.country}`;
}

/** "{price} €" */
export function priceLine(tour: TourRecord): string {
  return `${tour.price} €`;
}
