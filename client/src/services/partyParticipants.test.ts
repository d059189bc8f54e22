import { doc, getDoc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import { seedParty } from "../features/parties/testing/partyFixtures";
import { participantOf, type PartyParticipant } from "../records/partyParticipant";

import type * as Participants from "./partyParticipants";

// The stage's writes under the service's access rules.

const kPassword = "stage-pass";
const kAccounts = ["host", "cohost", "fan", "otherFan"] as const;
type Account = (typeof kAccounts)[number];

let server: SeededServer;
let backend: typeof Backend;
let participants: typeof Participants;
const uids = {} as Record<Account, string>;

function emailOf(account: Account): string {
  return `${account.toLowerCase()}@stage.test.lyravine`;
}

function fanRecord(canSpeak: boolean, handRaised: boolean) {
  return { role: "fan", canSpeak, handRaised, joinedAt: { $timestamp: 1_000_000 } };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const account of kAccounts) uids[account] = operator.addUser(emailOf(account), kPassword);
    for (const party of ["moderated", "muted-all", "voice"]) {
      seedParty(operator, party, uids.host, { status: "live", coHostIDs: [uids.cohost] });
    }
    const fans = (party: string, records: Record<string, object>) => {
      for (const [uid, record] of Object.entries(records)) {
        operator.setDoc(`listeningParties/${party}/participants/${uid}`, record);
      }
    };
    fans("moderated", {
      [uids.fan]: fanRecord(false, false),
      [uids.otherFan]: fanRecord(false, true),
      "hand-up": fanRecord(false, true),
      speaker: fanRecord(true, false),
    });
    fans("muted-all", {
      [uids.host]: { ...fanRecord(true, false), role: "artist" },
      [uids.cohost]: { ...fanRecord(true, false), role: "cohost" },
      "speaker-1": fanRecord(true, false),
      "speaker-2": fanRecord(true, true),
      listener: fanRecord(false, true),
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../backend");
  participants = await import("./partyParticipants");
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
});

async function signInAs(account: Account): Promise<void> {
  await signInWithEmailAndPassword(backend.auth, emailOf(account), kPassword);
}

async function recordOf(party: string, uid: string): Promise<PartyParticipant | null> {
  const snapshot = await getDoc(doc(backend.db, "listeningParties", party, "participants", uid));
  const data = snapshot.data();
  return data ? participantOf(uid, data) : null;
}

async function flagsOf(party: string, uid: string) {
  const record = await recordOf(party, uid);
  return record && { canSpeak: record.canSpeak, handRaised: record.handRaised };
}

describe("participant writes", () => {
  // In order: each case starts where the one before left the records of party "moderated".
  const cases: {
    name: string;
    actor: Account;
    target: () => string;
    write: (target: PartyParticipant) => Promise<void>;
    after: { canSpeak: boolean; handRaised: boolean } | "refused";
  }[] = [
    {
      name: "a fan raises the own hand",
      actor: "fan",
      target: () => uids.fan,
      write: (own) => participants.toggleOwnHand("moderated", own),
      after: { canSpeak: false, handRaised: true },
    },
    {
      name: "a fan lowers the own hand",
      actor: "fan",
      target: () => uids.fan,
      write: (own) => participants.toggleOwnHand("moderated", own),
      after: { canSpeak: false, handRaised: false },
    },
    {
      name: "a fan cannot let another fan speak",
      actor: "fan",
      target: () => uids.otherFan,
      write: (other) => participants.letSpeak("moderated", other.id),
      after: "refused",
    },
    {
      name: "a fan cannot raise another fan's hand",
      actor: "fan",
      target: () => "speaker",
      write: (other) => participants.toggleOwnHand("moderated", other),
      after: "refused",
    },
    {
      name: "the host lets a raised hand speak, lowering it",
      actor: "host",
      target: () => uids.otherFan,
      write: (fan) => participants.letSpeak("moderated", fan.id),
      after: { canSpeak: true, handRaised: false },
    },
    {
      name: "a fan mutes themselves",
      actor: "otherFan",
      target: () => uids.otherFan,
      write: (own) => participants.mute("moderated", own.id),
      after: { canSpeak: false, handRaised: false },
    },
    {
      name: "a fan cannot unmute themselves",
      actor: "otherFan",
      target: () => uids.otherFan,
      write: (own) => participants.unmuteSelf("moderated", own.id),
      after: "refused",
    },
    {
      name: "a co-host lets a fan speak",
      actor: "cohost",
      target: () => "hand-up",
      write: (fan) => participants.letSpeak("moderated", fan.id),
      after: { canSpeak: true, handRaised: false },
    },
    {
      name: "the host mutes a speaker",
      actor: "host",
      target: () => "speaker",
      write: (fan) => participants.mute("moderated", fan.id),
      after: { canSpeak: false, handRaised: false },
    },
  ];

  it.each(cases)("$name", async ({ actor, target, write, after }) => {
    await signInAs(actor);
    const before = await recordOf("moderated", target());
    if (!before) throw new Error("no record to start from");
    if (after === "refused") {
      await expect(write(before)).rejects.toMatchObject({ code: "permission-denied" });
      expect(await flagsOf("moderated", target())).toEqual({
        canSpeak: before.canSpeak,
        handRaised: before.handRaised,
      });
    } else {
      await write(before);
      expect(await flagsOf("moderated", target())).toEqual(after);
    }
  });
});

describe("Mute ALL", () => {
  it("mutes every fan who can speak and leaves the host side's rights alone", async () => {
    await signInAs("host");
    const snapshot = await Promise.all(
      [uids.host, uids.cohost, "speaker-1", "speaker-2", "listener"].map((uid) =>
        recordOf("muted-all", uid),
      ),
    );
    await participants.muteAllFans(
      "muted-all",
      snapshot.filter((record): record is PartyParticipant => record !== null),
    );
    const after = await Promise.all(
      [uids.host, uids.cohost, "speaker-1", "speaker-2", "listener"].map((uid) =>
        flagsOf("muted-all", uid),
      ),
    );
    expect(after).toEqual([
      { canSpeak: true, handRaised: false },
      { canSpeak: true, handRaised: false },
      { canSpeak: false, handRaised: false },
      { canSpeak: false, handRaised: true },
      { canSpeak: false, handRaised: true },
    ]);
  });
});

describe("toggling the voice", () => {
  async function voiceEnabled(): Promise<unknown> {
    return (await getDoc(doc(backend.db, "listeningParties", "voice"))).data()?.["voiceEnabled"];
  }

  it("opens with the host on stage as the artist, closes with the host muted, reopens speaking", async () => {
    await signInAs("host");
    expect(await recordOf("voice", uids.host)).toBeNull();
    await participants.toggleVoice("voice", uids.host, false);
    expect(await voiceEnabled()).toBe(true);
    const created = await recordOf("voice", uids.host);
    expect(created).toMatchObject({ role: "artist", canSpeak: true, handRaised: false });
    expect(created?.joinedAt).not.toBeNull();
    await participants.toggleVoice("voice", uids.host, true);
    expect(await voiceEnabled()).toBe(false);
    expect(await flagsOf("voice", uids.host)).toEqual({ canSpeak: false, handRaised: false });
    await participants.toggleVoice("voice", uids.host, false);
    expect(await flagsOf("voice", uids.host)).toEqual({ canSpeak: true, handRaised: false });
  });

  it("is refused to a guest", async () => {
    await signInAs("fan");
    await expect(participants.toggleVoice("voice", uids.fan, true)).rejects.toMatchObject({
      code: "permission-denied",
    });
  });
});
