import { collection, doc, getCountFromServer, getDoc, getDocs } from "@lyravine/sdk";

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

/** How many people each relationship list of a user holds. */
export type ConnectionCounts = Record<ConnectionType, number>;

/**
 * The four list sizes by count queries, so no listed record reaches the client. An artist's
 * self support record is not counted under `fan_of`.
 */
export async function countConnections(owner: string): Promise<ConnectionCounts> {
  const countOf = async (type: ConnectionType) =>
    (await getCountFromServer(collection(db, "users", owner, type))).data().count;
  const [fans, fanOf, followers, following, selfSupport] = await Promise.all([
    countOf("fans"),
    countOf("fan_of"),
    countOf("followers"),
    countOf("following"),
    getDoc(doc(db, "users", owner, "fan_of", owner)),
  ]);
  return {
    fans,
    fan_of: Math.max(0, fanOf - (selfSupport.exists() ? 1 : 0)),
    followers,
    following,
  };
}
