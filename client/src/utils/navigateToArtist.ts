import type { NavigateFunction } from "react-router-dom";

import { auth } from "../backend";

/** The page of an artist: the own profile for the signed-in artist, the public one otherwise. */
export function artistPath(artistID: string, signedInUid: string | null): string {
  return signedInUid !== null && signedInUid === artistID ? "/profile" : `/user/${artistID}`;
}

export function navigateToArtist(navigate: NavigateFunction, artistID: string): void {
  navigate(artistPath(artistID, auth.currentUser?.uid ?? null));
}
