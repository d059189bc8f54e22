import { type Beat, kBeatGenres } from "../../records/beat";
import {
  readAllBeats,
  readFavoriteBeats,
  readGenreBeats,
  readProducerBeats,
} from "../../services/beats";

export const kMyBeats = "My Beats";
export const kFavorites = "Favorites";
export const kAll = "All";

/** The category buttons in their order; the first is selected at opening. */
export const kBeatCategories: readonly string[] = [kMyBeats, kFavorites, kAll, ...kBeatGenres];

/** Reads a category's beats for the user; a failure is logged and gives an empty list. */
export async function loadBeatCategory(category: string, uid: string): Promise<Beat[]> {
  try {
    if (category === kMyBeats) return await readProducerBeats(uid);
    if (category === kFavorites) return await readFavoriteBeats(uid);
    if (category === kAll) return await readAllBeats();
    return await readGenreBeats(category);
  } catch (error) {
    console.error("❌ Beats could not be loaded:", error);
    return [];
  }
}
