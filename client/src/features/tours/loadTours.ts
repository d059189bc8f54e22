import type { TourRecord } from "../../records/tour";
import { readTours } from "../../services/tours";

/** The user's tours; none, with the failure logged, when they cannot be read. */
export async function loadTours(uid: string): Promise<TourRecord[]> {
  try {
    return await readTours(uid);
  } catch (error) {
    console.error("❌ Fehler beim Laden der Tourdaten:", error);
    return [];
  }
}
