import { useLoad } from "../hooks/useLoad";
import type { Account } from "../services/session";
import { readUser } from "../services/users";

import type { SidebarUser } from "./sidebarSections";

/** The record read: its artist flag, or null when the read failed. */
async function readSidebarUser(uid: string): Promise<SidebarUser | null> {
  try {
    const record = await readUser(uid);
    return { uid, isArtist: record?.isArtist === true };
  } catch (error) {
    console.error("User fetch failed:", error);
    return null;
  }
}

/**
 * The sidebar's copy of the signed-in user: the account merged with its user record, read
 * afresh at every sign-in. Until the read answers, the bare account stands; a failed read falls
 * back to the signed-out navigation.
 */
export function useSidebarUser(account: Account | null): SidebarUser | null {
  const uid = account?.uid ?? null;
  const [loaded] = useLoad(uid, () => readSidebarUser(uid ?? ""));
  if (uid === null) return null;
  return loaded === undefined ? { uid, isArtist: false } : loaded;
}
