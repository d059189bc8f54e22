import type { NavigateFunction } from "react-router-dom";

/** The page of an artist: the own profile for the signed-in artist, the public one otherwise. */
export function artistPath(artistID: string, signedInUid: string | null): string {
  return signedInUid !== null && signedInUid === artistID ? "/profile" : `/user/${artistID}`;
}

export function navigateToArtist(
  navigate: NavigateFunction,
  artistID: string,
  signedInUid: string | null,
): void {
  navigate(artistPath(artistID, signedInUid));
}
