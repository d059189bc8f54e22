import { useEffect, useState } from "react";

import { listenToPremiumStatus } from "../services/premiumFans";

export type InnerCircleAccess = "checking" | "allowed" | "denied";

interface Decided {
  key: string;
  access: Exclude<InnerCircleAccess, "checking">;
}

/**
 * Who may enter the artist's Inner Circle, decided live: nobody signed out, the artist always,
 * anyone else while their support record is premium. A failed check denies; a premium that ends
 * while inside denies at once.
 */
export function useInnerCircleAccess(artistId: string, uid: string | null): InnerCircleAccess {
  const [decided, setDecided] = useState<Decided | null>(null);
  const key = `${artistId}/${uid ?? ""}`;
  const isOwner = uid !== null && uid === artistId;

  useEffect(() => {
    if (uid === null || isOwner) return;
    return listenToPremiumStatus(
      artistId,
      uid,
      (premium) => setDecided({ key, access: premium ? "allowed" : "denied" }),
      (failure) => {
        console.error("Premium check failed:", failure);
        setDecided({ key, access: "denied" });
      },
    );
  }, [artistId, uid, isOwner, key]);

  if (uid === null) return "denied";
  if (isOwner) return "allowed";
  return decided !== null && decided.key === key ? decided.access : "checking";
}
