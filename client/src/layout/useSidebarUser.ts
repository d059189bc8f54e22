import type { User } from "@lyravine/sdk";
import { useEffect, useState } from "react";

import { readUser } from "../services/users";
import type { SidebarUser } from "./sidebarSections";

type Loaded = { uid: string; user: SidebarUser | null };

/**
 * The sidebar's copy of the signed-in user: the account merged with its user record, read
 * once per authentication change. Until the read answers, the bare account stands; a failed
 * read falls back to the signed-out navigation.
 */
export function useSidebarUser(account: User | null): SidebarUser | null {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const uid = account?.uid ?? null;

  useEffect(() => {
    if (uid === null) return;
    let current = true;
    readUser(uid).then(
      (record) => {
        if (current) setLoaded({ uid, user: { uid, isArtist: record?.isArtist === true } });
      },
      (error: unknown) => {
        console.error("User fetch failed:", error);
        if (current) setLoaded({ uid, user: null });
      },
    );
    return () => {
      current = false;
    };
    // Every authentication change brings a new account object, and with it a fresh read.
  }, [account, uid]);

  if (uid === null) return null;
  if (loaded?.uid !== uid) return { uid, isArtist: false };
  return loaded.user;
}
