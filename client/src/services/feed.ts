import { collection, getDocs } from "@lyravine/sdk";

import { db } from "../backend";
import type { UserRecord } from "../records/user";

import { readUser } from "./users";

type UserList = "following" | "fan_of";

/** The users whose ids key the documents of `users/{uid}/{list}`, in ascending id order. */
async function usersListedUnder(uid: string, list: UserList, skip?: string): Promise<UserRecord[]> {
  const snapshot = await getDocs(collection(db, "users", uid, list));
  const ids = snapshot.docs.map((entry) => entry.id).filter((id) => id !== skip);
  const users = await Promise.all(
    ids.map(async (id) => {
      const user = await readUser(id);
      // The document id names the user; a record's own `uid` field is not trusted for links.
      return user && { ...user, uid: id };
    }),
  );
  return users.filter((user) => user !== null);
}

/** The users `uid` follows. */
export function readFollowedUsers(uid: string): Promise<UserRecord[]> {
  return usersListedUnder(uid, "following");
}

/** The artists `uid` supports, without the self support every artist holds. */
export function readSupportedArtists(uid: string): Promise<UserRecord[]> {
  return usersListedUnder(uid, "fan_of", uid);
}
