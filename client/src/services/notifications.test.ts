import {
  collection,
  createUserWithEmailAndPassword,
  doc,
  type DocumentData,
  getDoc,
  getDocs,
  signInWithEmailAndPassword,
  signOut,
  Timestamp,
} from "@lyravine/sdk";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../test/commits";
import { auth, db } from "../backend";

import { sendNotification } from "./notifications";

const kPassword = "notify-pass";
let artist = "";
let artistEmail = "";

function signUp(name: string, email = `${name}-${crypto.randomUUID()}@t.lv`) {
  return createUserWithEmailAndPassword(auth, email, kPassword);
}

/** The notifications of `tag` that `uid` holds; read as their recipient. */
async function notificationsOf(uid: string, tag: number) {
  const { docs } = await getDocs(collection(db, "users", uid, "notifications", `${tag}`, `${tag}`));
  return docs.map((entry): DocumentData => ({ ...entry.data(), documentId: entry.id }));
}

beforeAll(async () => {
  artistEmail = `artist-${crypto.randomUUID()}@t.lv`;
  artist = (await signUp("artist", artistEmail)).user.uid;
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("sendNotification", () => {
  it("creates the group once, then files an unseen record under its own id", async () => {
    const sender = (await signUp("sender")).user.uid;
    const commits = recordCommits();
    await sendNotification({ tag: 2, songID: "song-1", artistID: artist, toUID: artist });
    await sendNotification({ tag: 2, toUID: artist });
    const group = `users/${artist}/notifications/2`;
    expect(commits.map((line) => line.replace(/[0-9a-f-]{36}$/, "{id}"))).toEqual([
      `set ${group}`,
      `set ${group}/2/{id}`,
      `set ${group}/2/{id}`,
    ]);

    // Only the recipient reads them.
    await signInWithEmailAndPassword(auth, artistEmail, kPassword);
    const stored = await notificationsOf(artist, 2);
    expect(stored).toHaveLength(2);
    for (const record of stored) {
      expect(record).toMatchObject({
        id: record.documentId,
        senderUID: sender,
        tag: 2,
        hasSeen: false,
      });
      expect(record.date).toBeInstanceOf(Timestamp);
    }
    const bySong = Object.fromEntries(stored.map((record) => [record.songID, record.artistID]));
    expect(bySong).toEqual({ "song-1": artist, "": "" });
    expect((await getDoc(doc(db, group))).data()).toEqual({});
  });

  it.each([
    ["without a signed-in user", null, (): string => artist],
    ["without a recipient", "sender", (): string => ""],
  ])("writes nothing %s", async (_, signedIn, toUID) => {
    await signOut(auth);
    if (signedIn) await signUp(signedIn);
    const commits = recordCommits();
    await sendNotification({ tag: 1, toUID: toUID() });
    expect(commits).toEqual([]);
  });

  it("logs a failure and never passes it on", async () => {
    await signUp("sender");
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    // A recipient id that names no user's place fails before anything is written.
    await expect(sendNotification({ tag: 1, toUID: "a/b" })).resolves.toBeUndefined();
    expect(logged).toHaveBeenCalledWith(
      "❌ Fehler beim Senden der Notification:",
      expect.anything(),
    );
  });
});
