import {
  createUserWithEmailAndPassword,
  deleteDoc,
  doc,
  getDoc,
  setDoc,
  signInWithEmailAndPassword,
  Timestamp,
} from "@lyravine/sdk";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../test/blobBodies";
import { auth, db } from "../backend";
import { type Beat, beatOf } from "../records/beat";

import {
  deleteBeat,
  readAllBeats,
  readFavoriteBeats,
  readGenreBeats,
  readProducerBeats,
  setBeatLiked,
  uploadBeat,
} from "./beats";

const kPassword = "beats-pass";
let producer = { email: "", uid: "" };
let fan = { email: "", uid: "" };

async function account() {
  const email = `beats-${crypto.randomUUID()}@t.lv`;
  const { uid } = (await createUserWithEmailAndPassword(auth, email, kPassword)).user;
  return { email, uid };
}

async function signInAs(person: { email: string }) {
  await signInWithEmailAndPassword(auth, person.email, kPassword);
}

beforeAll(async () => {
  fan = await account();
  producer = await account();
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** The producer uploads a beat in `genres`; answers it as the central copy reads. */
async function uploaded(genres: string[]): Promise<Beat> {
  await signInAs(producer);
  sendBlobBodiesAsBytes();
  const beatID = crypto.randomUUID();
  await uploadBeat(
    {
      beatID,
      uid: producer.uid,
      producer: "Theo B",
      title: `Beat ${beatID}`,
      genres,
      tags: ["#dark", "", "trap"],
      samplesUsed: false,
      copyrightsDeclared: true,
    },
    {
      audio: new Blob([new Uint8Array(64)], { type: "audio/mpeg" }),
      cover: new Blob([new Uint8Array(16)], { type: "image/jpeg" }),
      onAudioProgress: () => undefined,
      onCoverProgress: () => undefined,
    },
  );
  vi.restoreAllMocks();
  return centralOf(beatID);
}

async function centralOf(id: string): Promise<Beat> {
  const snapshot = await getDoc(doc(db, "beats", "beats", "beats", id));
  return beatOf(id, snapshot.data() ?? {});
}

async function likesOf(path: string): Promise<string[] | undefined> {
  return ((await getDoc(doc(db, path))).data()?.["likes"] as string[] | undefined) ?? undefined;
}

async function markerExists(uid: string, beatId: string): Promise<boolean> {
  return (await getDoc(doc(db, "beats", "user_likes", "users", uid, "beats", beatId))).exists();
}

/** The paths of every commit the page sends, one list per commit. */
function watchCommits(): string[][] {
  const commits: string[][] = [];
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    if (String(input).endsWith("/v1/commit") && typeof init?.body === "string") {
      const { writes } = JSON.parse(init.body) as { writes: Record<string, unknown>[] };
      commits.push(
        writes.map((write) => String(write["update"] ?? write["set"] ?? write["delete"])),
      );
    }
    return original(input, init);
  });
  return commits;
}

describe("an upload", () => {
  it("writes the producer's, the central and one copy per genre, listed once under All", async () => {
    const beat = await uploaded(["Hip-Hop", "R&B"]);
    expect(beat).toMatchObject({
      producer: "Theo B",
      title_lower: beat.title.toLowerCase(),
      genres: ["Hip-Hop", "R&B"],
      tags: ["#dark", "", "trap"],
      samples_used: "",
      copyrights_declared: true,
      beatID: beat.id,
      producerID: producer.uid,
      uid: producer.uid,
    });
    expect(beat.date_added).toBeInstanceOf(Timestamp);
    expect(beat.beatURL).not.toBe("");
    const ids = (list: Beat[]) => list.map((entry) => entry.id).filter((id) => id === beat.id);
    expect(ids(await readProducerBeats(producer.uid))).toEqual([beat.id]);
    expect(ids(await readGenreBeats("Hip-Hop"))).toEqual([beat.id]);
    expect(ids(await readGenreBeats("R&B"))).toEqual([beat.id]);
    expect(ids(await readGenreBeats("Pop"))).toEqual([]);
    expect(ids(await readAllBeats())).toEqual([beat.id]);
  });
});

describe("likes", () => {
  it("go with the marker into the central and genre copies in one commit, and back out", async () => {
    const beat = await uploaded(["Pop", "Rock"]);
    const copies = [`beats/beats/beats/${beat.id}`, `beats/Pop/beats/${beat.id}`];
    copies.push(`beats/Rock/beats/${beat.id}`);
    await signInAs(fan);
    const commits = watchCommits();
    await setBeatLiked(fan.uid, beat, true);
    expect(commits).toHaveLength(1);
    expect(commits[0]).toHaveLength(4);
    expect(await markerExists(fan.uid, beat.id)).toBe(true);
    for (const copy of copies) expect(await likesOf(copy)).toEqual([fan.uid]);
    expect((await readFavoriteBeats(fan.uid)).map((entry) => entry.id)).toContain(beat.id);

    await setBeatLiked(fan.uid, beat, false);
    expect(commits).toHaveLength(2);
    expect(await markerExists(fan.uid, beat.id)).toBe(false);
    for (const copy of copies) expect(await likesOf(copy)).toEqual([]);
    expect((await readFavoriteBeats(fan.uid)).map((entry) => entry.id)).not.toContain(beat.id);

    await signInAs(producer);
    expect(await likesOf(`beats/user_beats/users/${producer.uid}/beats/${beat.id}`)).toBe(
      undefined,
    );
  });

  it("leave nothing behind when one copy cannot take the like", async () => {
    const beat = await uploaded(["Jazz", "Soul"]);
    await deleteDoc(doc(db, "beats", "Soul", "beats", beat.id));
    await signInAs(fan);
    await expect(setBeatLiked(fan.uid, beat, true)).rejects.toThrow();
    expect(await markerExists(fan.uid, beat.id)).toBe(false);
    expect(await likesOf(`beats/Jazz/beats/${beat.id}`)).toBeUndefined();
  });
});

describe("favorites", () => {
  it("skip a liked beat that is gone, with a warning", async () => {
    const kept = await uploaded(["Funk"]);
    await signInAs(fan);
    await setBeatLiked(fan.uid, kept, true);
    const gone = crypto.randomUUID();
    await setDoc(doc(db, "beats", "user_likes", "users", fan.uid, "beats", gone), {
      likedDate: Timestamp.now(),
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const favorites = await readFavoriteBeats(fan.uid);
    expect(favorites.map((entry) => entry.id)).toContain(kept.id);
    expect(favorites.map((entry) => entry.id)).not.toContain(gone);
    expect(warn).toHaveBeenCalledWith(`⚠️ Beat nicht gefunden: ${gone}`);
  });
});

describe("deleting a beat", () => {
  it.each([[[]], [["Metal", "House"]]])(
    "in genres %j removes every copy and every like marker",
    async (genres: string[]) => {
      const beat = await uploaded(genres);
      await signInAs(fan);
      await setBeatLiked(fan.uid, beat, true);
      await signInAs(producer);
      await deleteBeat(await centralOf(beat.id));
      expect((await readProducerBeats(producer.uid)).map((entry) => entry.id)).not.toContain(
        beat.id,
      );
      expect((await getDoc(doc(db, "beats", "beats", "beats", beat.id))).exists()).toBe(false);
      for (const genre of genres) {
        expect((await getDoc(doc(db, "beats", genre, "beats", beat.id))).exists()).toBe(false);
      }
      await signInAs(fan);
      expect(await markerExists(fan.uid, beat.id)).toBe(false);
    },
  );
});
