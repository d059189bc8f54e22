import { collection, getDocs, query, where } from "@lyravine/sdk";

import { db } from "../backend";
import type { UserRecord } from "../records/user";

import { readUser } from "./users";

/** The category buttons of the matches list, in their order; the first lists every match. */
export const kMatchFilters = [
  "All Matches",
  "Engineers",
  "Instrumentalists",
  "Managers",
  "Producers",
  "Singers",
] as const;

export type MatchFilter = (typeof kMatchFilters)[number];

function matchesQuery(me: string, filter: MatchFilter) {
  const matches = collection(db, "users", me, "matches");
  if (filter === "All Matches") return matches;
  return query(matches, where("category", "==", filter.toLowerCase()));
}

/**
 * The user records of `me`'s matches under `filter`, in the order the matches are stored; a
 * match whose user has no record is left out.
 */
export async function readMatchedUsers(me: string, filter: MatchFilter): Promise<UserRecord[]> {
  const matches = await getDocs(matchesQuery(me, filter));
  const users = await Promise.all(matches.docs.map((match) => readUser(match.id)));
  return users.filter((user) => user !== null);
}
