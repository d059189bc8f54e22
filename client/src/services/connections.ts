import { collection, getDocs } from "@lyravine/sdk";

import { db } from "../backend";

import { readUser } from "./users";

/** The relationship lists of a user record whose document ids name other users. */
export const kConnectionTypes = ["fans", "fan_of", "followers", "following"] as const;

export type ConnectionType = (typeof kConnectionTypes)[number];

export function isConnectionType(type: string): type is ConnectionType {
  return kConnectionTypes.some((known) => known === type);
}

/** One listed person. */
export interface Connection {
  uid: string;
  name: string;
  profileImageURL: string;
}

/**
 * The people listed under `users/{owner}/{type}`, in the order read, without the owner (an
 * artist's self support record) and without anyone lacking a record or a name.
 */
export async function readConnections(owner: string, type: ConnectionType): Promise<Connection[]> {
  const snapshot = await getDocs(collection(db, "users", owner, type));
  const people = await Promise.all(
    snapshot.docs.map(async ({ id }) => {
      if (id === owner) return null;
      const user = await readUser(id);
      return user && user.name !== ""
        ? { uid: id, name: user.name, profileImageURL: user.profileImageURL }
        : null;
    }),
  );
  return people.filter((person) => person !== null);
}
