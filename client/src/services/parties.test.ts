import { doc, getDoc, LyravineError, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import { hoursFromNow, seedParty } from "../features/parties/testing/partyFixtures";
import { type Party, upcomingFirst } from "../records/party";

import type * as Parties from "./parties";
import type * as Songs from "./songs";
import type * as Users from "./users";

const kHost = { email: "party-host@test.lyravine", password: "host-pass" };
const kGuest = { email: "party-guest@test.lyravine", password: "guest-pass" };

let server: SeededServer;
let backend: typeof Backend;
let parties: typeof Parties;
let songs: typeof Songs;
let users: typeof Users;
let hostUid = "";
let guestUid = "";

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    hostUid = operator.addUser(kHost.email, kHost.password);
    guestUid = operator.addUser(kGuest.email, kGuest.password);
    operator.setDoc(`users/${hostUid}`, {
      uid: hostUid,
      name: "Nova",
      artistName: "Nova Reyes",
      isArtist: true,
      genre: "R&B",
      profileImageURL: "https://pictures.example.com/nova.jpg",
    });
    operator.setDoc(`users/${guestUid}`, { uid: guestUid, name: "Lee", isArtist: false });
    for (const [id, artistID, title] of [
      ["song-a", hostUid, "Alpha"],
      ["song-b", hostUid, "Beta"],
      ["song-other", guestUid, "Elsewhere"],
    ] as const) {
      operator.setDoc(`songs/${id}`, { songID: id, artistID, title, artist: "A" });
    }
    seedParty(operator, "t1-past", hostUid, { status: "ended", partyDate: hoursFromNow(-48) });
    seedParty(operator, "t2-both", hostUid, { partyDate: hoursFromNow(24) });
    seedParty(operator, "u1-upcoming", hostUid, { partyDate: hoursFromNow(72) });
    seedParty(operator, "u2-past", hostUid, { status: "ended", partyDate: hoursFromNow(-24) });
    seedParty(operator, "r-scheduled", hostUid, { partyDate: hoursFromNow(12), waitingCount: 3 });
    seedParty(operator, "s-undated", hostUid, { partyDate: null });
    seedParty(operator, "c-cancel", hostUid);
    seedParty(operator, "l-live", hostUid, { status: "live", partyDate: hoursFromNow(-1) });
    for (const id of ["t1-past", "t2-both", "t3-gone"]) {
      operator.setDoc(`users/${guestUid}/purchasedParties/${id}`, { partyId: id });
    }
    for (const id of ["t2-both", "u1-upcoming", "u2-past"]) {
      operator.setDoc(`users/${guestUid}/participatedInParties/${id}`, {
        joinedAt: hoursFromNow(-1),
      });
    }
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../backend");
  parties = await import("./parties");
  songs = await import("./songs");
  users = await import("./users");
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
});

function ids(list: readonly Party[]): string[] {
  return list.map((party) => party.id);
}

async function signInAs(account: { email: string; password: string }) {
  await signInWithEmailAndPassword(backend.auth, account.email, account.password);
}

async function creatorOf(uid: string) {
  const creator = await users.findUserRecord(uid);
  if (!creator) throw new Error(`no user record for ${uid}`);
  return creator;
}

async function partyData(id: string) {
  return (await getDoc(doc(backend.db, "listeningParties", id))).data();
}

async function reminderExists(partyId: string, uid: string): Promise<boolean> {
  return (await getDoc(doc(backend.db, "listeningParties", partyId, "reminders", uid))).exists();
}

describe("the ticket tab's parties", () => {
  it("merges tickets then participations once each, skipping a party that is gone", async () => {
    await signInAs(kGuest);
    const read = await parties.readTicketParties(guestUid);
    expect(ids(read)).toEqual(["t1-past", "t2-both", "u1-upcoming", "u2-past"]);
    expect(ids(upcomingFirst(read, Date.now()))).toEqual([
      "t2-both",
      "u1-upcoming",
      "t1-past",
      "u2-past",
    ]);
  });
});

describe("the party lists", () => {
  it("follow one status each, the latest start first and an undated party last", async () => {
    await signInAs(kGuest);
    const seen: string[][] = [];
    const stop = parties.listenToParties(
      "scheduled",
      (list) => seen.push(ids(list)),
      (error) => seen.push([String(error)]),
    );
    try {
      await vi.waitFor(() => expect(seen).not.toHaveLength(0));
      const seeded = ["u1-upcoming", "t2-both", "r-scheduled", "s-undated"];
      expect(seen[0]?.filter((id) => seeded.includes(id))).toEqual(seeded);
      expect(seen[0]).not.toContain("l-live");
      expect(seen[0]).not.toContain("t1-past");
    } finally {
      stop();
    }
  });
});

describe("the reminder", () => {
  it("turns on and off in one commit each and leaves waitingCount where it was", async () => {
    await signInAs(kGuest);
    await parties.toggleReminder(guestUid, "r-scheduled");
    expect(await reminderExists("r-scheduled", guestUid)).toBe(true);
    expect((await partyData("r-scheduled"))?.["waitingCount"]).toBe(4);

    await parties.toggleReminder(guestUid, "r-scheduled");
    expect(await reminderExists("r-scheduled", guestUid)).toBe(false);
    expect((await partyData("r-scheduled"))?.["waitingCount"]).toBe(3);
  });

  it("is refused to the host, with nothing written", async () => {
    await signInAs(kHost);
    const refusal = await parties
      .toggleReminder(hostUid, "r-scheduled")
      .catch((error: unknown) => error);
    expect((refusal as LyravineError).code).toBe("permission-denied");
    expect((await partyData("r-scheduled"))?.["waitingCount"]).toBe(3);
  });
});

describe("creating a party", () => {
  const kInput: Parties.NewPartyInput = {
    title: "Night Drive",
    promotionText: "Bring headphones",
    startsAt: new Date(Date.now() + 86_400_000),
    trackIds: ["song-b", "song-a"],
    freeForAll: false,
    price: 4.5,
    peopleMax: 500,
  };

  it("finds the creator's record and songs, and stores every creation value", async () => {
    await signInAs(kHost);
    const creator = await creatorOf(hostUid);
    expect(creator.artistName).toBe("Nova Reyes");
    const artistSongs = await songs.readArtistSongs(hostUid);
    expect(artistSongs.map((song) => song.title).sort()).toEqual(["Alpha", "Beta"]);

    const id = await parties.createParty(kInput, creator);
    const stored = await partyData(id);
    expect(stored).toMatchObject({
      title: "Night Drive",
      artistID: hostUid,
      coHostIDs: [],
      status: "scheduled",
      trackIds: ["song-b", "song-a"],
      currentTrackIndex: 0,
      trackStartedAt: null,
      playbackState: "idle",
      voiceEnabled: false,
      voice: { provider: "agora", token: "" },
      imageURL: "https://pictures.example.com/nova.jpg",
      promotionText: "Bring headphones",
      freeForAll: false,
      peopleMax: 500,
      price: 4.5,
      purchaseCount: 0,
      genre: "R&B",
      genre_lower: "r&b",
    });
    expect(stored?.["partyDate"]).toEqual(
      expect.objectContaining({ seconds: Math.floor(kInput.startsAt.getTime() / 1000) }),
    );
    expect(stored?.["createdAt"]).toBeDefined();
  });

  it("rejects a start that is no date before writing anything", async () => {
    await signInAs(kHost);
    const creator = await creatorOf(hostUid);
    const refusal = await parties
      .createParty({ ...kInput, startsAt: new Date("") }, creator)
      .catch((error: unknown) => error);
    expect(refusal).toBeInstanceOf(LyravineError);
  });

  it("is refused to a user who is no artist", async () => {
    await signInAs(kGuest);
    const creator = await creatorOf(guestUid);
    const refusal = await parties.createParty(kInput, creator).catch((error: unknown) => error);
    expect((refusal as LyravineError).code).toBe("permission-denied");
  });
});

describe("cancelling", () => {
  it("is the host's alone", async () => {
    await signInAs(kGuest);
    const refusal = await parties.cancelParty("c-cancel").catch((error: unknown) => error);
    expect((refusal as LyravineError).code).toBe("permission-denied");

    await signInAs(kHost);
    await parties.cancelParty("c-cancel");
    expect((await partyData("c-cancel"))?.["status"]).toBe("cancelled");
  });
});
