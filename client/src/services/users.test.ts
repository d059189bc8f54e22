import { createUserWithEmailAndPassword, doc, getDoc, signOut, Timestamp } from "@lyravine/sdk";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../test/commits";
import { auth, db } from "../backend";

import { follow, readUser, unfollow, userRecordOf } from "./users";

let fan = "";
let artist = "";

async function exists(...path: string[]): Promise<boolean> {
  const [collection = "", ...rest] = path;
  return (await getDoc(doc(db, collection, ...rest))).exists();
}

beforeAll(async () => {
  const password = "follow-pass";
  const signUp = (name: string) =>
    createUserWithEmailAndPassword(auth, `${name}-${crypto.randomUUID()}@t.lv`, password);
  artist = (await signUp("artist")).user.uid;
  // The fan stays signed in: the follows below are the fan's own acts.
  fan = (await signUp("fan")).user.uid;
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("follow relation", () => {
  it("from the profile writes following first, with the client's time on both sides", async () => {
    const commits = recordCommits();
    await follow(fan, artist, "profile");
    expect(commits).toEqual([
      `set users/${fan}/following/${artist}`,
      `set users/${artist}/followers/${fan}`,
    ]);
    const following = (await getDoc(doc(db, "users", fan, "following", artist))).data();
    const follower = (await getDoc(doc(db, "users", artist, "followers", fan))).data();
    expect(following).toMatchObject({ uid: artist, followed_at: expect.any(Timestamp) });
    expect(follower).toMatchObject({ uid: fan, followed_at: expect.any(Timestamp) });
  });

  it("from the party writes followers first, with the server's time", async () => {
    await unfollow(fan, artist);
    const commits = recordCommits();
    await follow(fan, artist, "party");
    expect(commits).toEqual([
      `set users/${artist}/followers/${fan}`,
      `set users/${fan}/following/${artist}`,
    ]);
    const follower = (await getDoc(doc(db, "users", artist, "followers", fan))).data();
    expect(follower).toEqual({ createdAt: expect.any(Timestamp) });
  });

  it("unfollow deletes following first and removes a party follow entirely", async () => {
    const commits = recordCommits();
    await unfollow(fan, artist);
    expect(commits).toEqual([
      `delete users/${fan}/following/${artist}`,
      `delete users/${artist}/followers/${fan}`,
    ]);
    expect(await exists("users", fan, "following", artist)).toBe(false);
    expect(await exists("users", artist, "followers", fan)).toBe(false);
  });

  it("is refused for someone else's follow", async () => {
    await expect(follow(artist, fan, "profile")).rejects.toMatchObject({
      code: "permission-denied",
    });
  });
});

describe("user record", () => {
  it("reads a missing record as null", async () => {
    await signOut(auth);
    expect(await readUser("nobody-here")).toBeNull();
  });

  it("reads missing fields with the readers' defaults", () => {
    const record = userRecordOf("u1", { name: "Ann", tag3: 4, isVisibleInSearch: "yes" });
    expect(record).toMatchObject({
      uid: "u1",
      name: "Ann",
      artistName: "",
      isArtist: false,
      pinnedSongs: [],
      isVisibleInSearch: true,
      createdAt: null,
      affiliateCode: null,
      seenCounters: [0, 0, 0, 4, 0, 0, 0],
    });
    expect(record).not.toHaveProperty("stripeAccountId");
  });
});
