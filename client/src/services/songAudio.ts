import { getGrantedURL, isDownloadURL, ref } from "@lyravine/sdk";

import { storage } from "../backend";

/**
 * The address an audio element plays a song's full recording from, for a listener who may hear
 * it. The service opens full songs only to their listeners, and an audio element cannot send the
 * listener's credentials, so the service grants the listener a short-lived address of its own.
 * A recording that is not one of the service's objects plays from its stored address.
 */
export async function fullSongAddress(songURL: string): Promise<string> {
  if (!isDownloadURL(songURL)) return songURL;
  return getGrantedURL(ref(storage, songURL));
}
