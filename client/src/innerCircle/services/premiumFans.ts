import {
  collection,
  doc,
  getDoc,
  onSnapshot,
  query,
  type Timestamp,
  type Unsubscribe,
  where,
} from "@lyravine/sdk";

import { db } from "../../backend";
import { readSupportRecord, tierOf } from "../../records/support";

function fanRecordOf(artistId: string, uid: string) {
  return doc(db, "users", artistId, "fans", uid);
}

/**
 * Calls `onPremium` with whether `uid` is a premium fan of the artist, at once and after every
 * change of the artist-side support record; a failed listen ends with `onError`.
 */
export function listenToPremiumStatus(
  artistId: string,
  uid: string,
  onPremium: (premium: boolean) => void,
  onError: (failure: Error) => void,
): Unsubscribe {
  return onSnapshot(
    fanRecordOf(artistId, uid),
    (snapshot) => {
      const data = snapshot.data();
      onPremium(data !== undefined && tierOf(data) === "premium");
    },
    onError,
  );
}

/** Calls `onCount` with the number of the artist's premium fans, at once and on every change. */
export function listenToPremiumFanCount(
  artistId: string,
  onCount: (count: number) => void,
  onError: (failure: Error) => void,
): Unsubscribe {
  const premium = query(collection(db, "users", artistId, "fans"), where("tier", "==", "premium"));
  return onSnapshot(premium, (snapshot) => onCount(snapshot.size), onError);
}

/** When `uid` became a supporter of the artist; null without a record or a date. */
export async function readMembershipDate(artistId: string, uid: string): Promise<Timestamp | null> {
  const data = (await getDoc(fanRecordOf(artistId, uid))).data();
  return data ? readSupportRecord(data).became_at : null;
}
