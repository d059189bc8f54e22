import {
  doc,
  getDoc,
  LyravineError,
  signInWithEmailAndPassword,
  signOut,
  Timestamp,
} from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import { hoursFromNow, seedParty } from "../features/parties/testing/partyFixtures";

import type * as PartyLive from "./partyLive";
import type * as Users from "./users";

const kHost = { email: "live-host@test.lyravine", password: "host-pass" };
const kCoHost = { email: "live-cohost@test.lyravine", password: "cohost-pass" };
const kGuest = { email: "live-guest@test.lyravine", password: "guest-pass" };

let server: SeededServer;
let backend: typeof Backend;
let partyLive: typeof PartyLive;
let users: typeof Users;
let hostUid = "";
let guestUid = "";

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    hostUid = operator.addUser(kHost.email, kHost.password);
    const coHostUid = operator.addUser(kCoHost.email, kCoHost.password);
    guestUid = operator.addUser(kGuest.email, kGuest.password);
    operator.setDoc(`users/${hostUid}`, { uid: hostUid, name: "Nova", isArtist: true });
    for (const uid of [coHostUid, guestUid]) {
      operator.setDoc(`users/${uid}`, { uid, name: "Guest", isArtist: false });
    }
    const live = {
      status: "live",
      partyDate: hoursFromNow(-1),
      coHostIDs: [coHostUid],
      trackIds: ["s1", "s2", "s3"],
    };
    seedParty(operator, "playing", hostUid, live);
    seedParty(operator, "to-stop", hostUid, {
      ...live,
      playbackState: "paused",
      pausedAt: hoursFromNow(-0.1),
      voiceEnabled: true,
    });
    operator.setDoc(`listeningParties/playing/participants/${guestUid}`, {
      role: "fan",
      canSpeak: false,
      handRaised: true,
      joinedAt: hoursFromNow(-0.5),
      displayName: "Lee",
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../backend");
  partyLive = await import("./partyLive");
  users = await import("./users");
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
});

async function signInAs(account: { email: string; password: string }) {
  await signInWithEmailAndPassword(backend.auth, account.email, account.password);
}

async function partyData(id: string) {
  return (await getDoc(doc(backend.db, "listeningParties", id))).data() ?? {};
}

function millisOf(value: unknown): number {
  if (!(value instanceof Timestamp)) throw new Error(`not a timestamp: ${String(value)}`);
  return value.toMillis();
}

async function refusal(write: Promise<void>): Promise<string> {
  const error = await write.then(
    () => null,
    (failure: unknown) => failure,
  );
  return error instanceof LyravineError ? error.code : String(error);
}

describe("the host side's playback writes", () => {
  it("start, pause, resume at a moved start and change songs under the access rules", async () => {
    await signInAs(kHost);
    const before = Date.now();
    await partyLive.startPlayback("playing");
    let stored = await partyData("playing");
    expect(stored).toMatchObject({ playbackState: "playing", pausedAt: null });
    expect(millisOf(stored["trackStartedAt"])).toBeGreaterThanOrEqual(before - 1000);

    await partyLive.pausePlayback("playing");
    stored = await partyData("playing");
    expect(stored["playbackState"]).toBe("paused");
    expect(millisOf(stored["pausedAt"])).toBeGreaterThanOrEqual(millisOf(stored["trackStartedAt"]));

    await partyLive.resumePlayback("playing", 1_765_000_000_123);
    stored = await partyData("playing");
    expect(stored).toMatchObject({ playbackState: "playing", pausedAt: null });
    expect(millisOf(stored["trackStartedAt"])).toBe(1_765_000_000_123);

    await partyLive.playTrack("playing", 2);
    stored = await partyData("playing");
    expect(stored).toMatchObject({ currentTrackIndex: 2, playbackState: "playing" });
    expect(stored["isPaused"]).toBeUndefined();

    await partyLive.playQueueEntry("playing", 1);
    expect(await partyData("playing")).toMatchObject({ currentTrackIndex: 1, isPaused: false });
  });

  it("are the co-hosts' too, and no guest's", async () => {
    await signInAs(kCoHost);
    await partyLive.playTrack("playing", 0);
    expect((await partyData("playing"))["currentTrackIndex"]).toBe(0);

    await signInAs(kGuest);
    expect(await refusal(partyLive.pausePlayback("playing"))).toBe("permission-denied");
    expect(await refusal(partyLive.stopStream("playing"))).toBe("permission-denied");
  });

  it("never point past the queue", async () => {
    await signInAs(kHost);
    expect(await refusal(partyLive.playTrack("playing", 3))).toBe("permission-denied");
  });

  it("end the party: idle, voice closed, the pause moment removed", async () => {
    await signInAs(kHost);
    await partyLive.stopStream("to-stop");
    const stored = await partyData("to-stop");
    expect(stored).toMatchObject({ status: "ended", playbackState: "idle", voiceEnabled: false });
    expect("pausedAt" in stored).toBe(false);
  });
});

describe("the live view's listeners", () => {
  it("follow the participants and the guest's follow of the host", async () => {
    await signInAs(kGuest);
    const participants: string[][] = [];
    const following: boolean[] = [];
    const errors: Error[] = [];
    const stops = [
      partyLive.listenToParticipants(
        "playing",
        (list) => participants.push(list.map((entry) => `${entry.id}:${entry.displayName}`)),
        (error) => errors.push(error),
      ),
      partyLive.listenToFollowing(
        guestUid,
        hostUid,
        (value) => following.push(value),
        (error) => errors.push(error),
      ),
    ];
    try {
      await vi.waitFor(() => expect(participants.at(-1)).toEqual([`${guestUid}:Lee`]));
      await vi.waitFor(() => expect(following).toEqual([false]));
      await users.follow(guestUid, hostUid, "party");
      await vi.waitFor(() => expect(following.at(-1)).toBe(true));
      await users.unfollow(guestUid, hostUid);
      await vi.waitFor(() => expect(following.at(-1)).toBe(false));
      expect(errors).toEqual([]);
    } finally {
      stops.forEach((stop) => stop());
    }
  });
});

describe("the service clock", () => {
  it("agrees with this machine's clock, the service running beside it", async () => {
    const clock = await partyLive.estimatePartyClock();
    expect(Math.abs(clock.now() - Date.now())).toBeLessThan(1000);
  });
});
