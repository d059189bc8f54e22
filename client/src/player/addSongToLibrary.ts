import { showNotice } from "../components/alerts";
import { trackSave } from "../services/interactions";
import { addToLibrary, libraryIdOf } from "../services/libraries";

import type { PlayerItem } from "./types";

/**
 * "Add to Library" of the player views: adds the song to the listener's library, reports the
 * save and confirms it. A failure is only logged; the listener sees nothing.
 */
export async function addSongToLibrary(song: PlayerItem, uid: string): Promise<void> {
  try {
    const libraryID = await libraryIdOf(uid);
    if (!libraryID) throw new Error("the user record names no library");
    await addToLibrary(libraryID, song.id);
    void trackSave(song);
    showNotice("Song added to your Library");
  } catch (error) {
    console.error("🎵 Add to Library failed:", error);
  }
}
