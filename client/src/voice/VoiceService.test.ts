import {
  type App,
  createApp,
  doc,
  getAuth,
  getDoc,
  getFunctions,
  httpsCallable,
  signInWithEmailAndPassword,
  signOut,
} from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import { speakingUids } from "../features/parties/stage/useSpeakingUids";
import { seedParty } from "../features/parties/testing/partyFixtures";
import type * as Participants from "../services/partyParticipants";
import type * as Relay from "../services/voiceRelay";

import type { SpeakerVolume } from "./relayMessages";
import { ToneDevice, toneFrame } from "./testing/toneDevice";
import { VoiceService } from "./VoiceService";

// Voice between real people through the service's relay: each person signs in on a connection
// of their own and talks through a tone microphone; the host moderates through the stage's writes.

const kPartyId = "voice-party";
const kPassword = "voice-pass";
const kPeople = ["host", "fanA", "fanB", "fanC"] as const;
type Person = (typeof kPeople)[number];

let server: SeededServer;
let backend: typeof Backend;
let participants: typeof Participants;
let relay: typeof Relay;
const uids = {} as Record<Person, string>;
const apps = {} as Record<Person, App>;
let token = "";
const services: VoiceService[] = [];

function emailOf(person: Person): string {
  return `${person.toLowerCase()}@voice.test.lyravine`;
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const person of kPeople) {
      uids[person] = operator.addUser(emailOf(person), kPassword);
      operator.setDoc(`users/${uids[person]}`, {
        uid: uids[person],
        displayName: person,
        isArtist: person === "host",
      });
    }
    seedParty(operator, kPartyId, uids.host);
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../backend");
  participants = await import("../services/partyParticipants");
  relay = await import("../services/voiceRelay");
  const parties = await import("../services/parties");
  for (const person of kPeople) {
    apps[person] = createApp({ serviceUrl: server.url });
    await signInWithEmailAndPassword(getAuth(apps[person]), emailOf(person), kPassword);
  }
  // The page's own connection is the host's: it starts the party and moderates.
  await signInWithEmailAndPassword(backend.auth, emailOf("host"), kPassword);
  await parties.startParty(kPartyId);
  for (const fan of ["fanA", "fanB"] as const) {
    await httpsCallable(getFunctions(apps[fan]), "joinListeningPartyV2")({ partyId: kPartyId });
  }
  await participants.toggleVoice(kPartyId, uids.host, false);
  token = (await partyToken()) ?? "";
  expect(token).not.toBe("");
});

afterAll(async () => {
  await Promise.all(services.map((service) => service.leave()));
  await signOut(backend.auth);
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function partyToken(): Promise<string | undefined> {
  const data = (await getDoc(doc(backend.db, "listeningParties", kPartyId))).data();
  return (data?.["voice"] as { token?: string } | undefined)?.token;
}

let marker = 100;

/** A voice service for `person` with a tone microphone of its own marker. */
function voiceOf(
  person: Person,
  appId = "test-voice-app",
): { voice: VoiceService; device: ToneDevice } {
  const device = new ToneDevice((marker += 1));
  const voice = new VoiceService({
    appId,
    relay: new relay.RelayDialer(apps[person]),
    audio: device,
  });
  services.push(voice);
  return { voice, device };
}

/** Lets `ms` of live audio pass. */
function pass(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function expectHeard(device: ToneDevice, speaker: Person, from = 0): Promise<void> {
  await vi.waitFor(() => expect(device.speakersSince(from)).toContain(uids[speaker]), {
    timeout: 5000,
  });
}

/** Nothing of `speaker` reaches `device` over a stretch of live audio, once what was in flight arrived. */
async function expectSilent(device: ToneDevice, speaker: Person): Promise<void> {
  await pass(150);
  const from = device.heard.length;
  await pass(400);
  expect(device.speakersSince(from)).not.toContain(uids[speaker]);
}

describe("voice between the host and fans", () => {
  it("carries the host's microphone to a listening fan, with volume reports naming the host", async () => {
    const host = voiceOf("host");
    const fan = voiceOf("fanA");
    const reports: SpeakerVolume[][] = [];
    fan.voice.onVolumes((speakers) => reports.push(speakers));
    await host.voice.join(kPartyId, token, true);
    await fan.voice.join(kPartyId, token, false);
    await expectHeard(fan.device, "host");
    // The samples arrive as the host's microphone made them.
    const frame = fan.device.heard.find((entry) => entry.uid === uids.host);
    expect(frame?.pcm).toEqual(toneFrame(host.device.marker));
    // A listener never opens the microphone.
    expect(fan.device.opened).toBe(0);
    // The stage lights the host's card from these reports.
    await vi.waitFor(() =>
      expect(reports.some((report) => speakingUids(report).has(uids.host))).toBe(true),
    );
    await fan.voice.leave();
    await host.voice.leave();
  });

  it("publishes a fan's microphone each time the fan is let speak, and closes it when muted", async () => {
    const host = voiceOf("host");
    const fan = voiceOf("fanA");
    await host.voice.join(kPartyId, token, true);
    await fan.voice.join(kPartyId, token, false);
    for (let round = 1; round <= 2; round += 1) {
      await participants.letSpeak(kPartyId, uids.fanA);
      await fan.voice.applyRole(true);
      await expectHeard(host.device, "fanA", host.device.heard.length);
      expect(fan.device.opened).toBe(round);
      await participants.mute(kPartyId, uids.fanA);
      await fan.voice.applyRole(false);
      expect(fan.device.openMicrophones).toBe(0);
      await expectSilent(host.device, "fanA");
    }
    await fan.voice.leave();
    await host.voice.leave();
  });

  it("fails the role change on a refused microphone: nothing published, the record unchanged", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = voiceOf("host");
    const fan = voiceOf("fanB");
    fan.device.refuseMicrophone = true;
    await participants.letSpeak(kPartyId, uids.fanB);
    await host.voice.join(kPartyId, token, true);
    await fan.voice.join(kPartyId, token, true);
    expect(errors).toHaveBeenCalledWith("ROLE UPDATE FAILED:", expect.any(DOMException));
    await expectSilent(host.device, "fanB");
    const record = await getDoc(
      doc(backend.db, "listeningParties", kPartyId, "participants", uids.fanB),
    );
    expect(record.data()?.["canSpeak"]).toBe(true);
    // Still in the channel as a listener: the host's voice reaches the fan.
    await expectHeard(fan.device, "host");
    await participants.mute(kPartyId, uids.fanB);
    await fan.voice.leave();
    await host.voice.leave();
  });

  it("leaving closes the microphone and stops the fan's voice", async () => {
    const host = voiceOf("host");
    const reports: SpeakerVolume[][] = [];
    host.voice.onVolumes((speakers) => reports.push(speakers));
    await host.voice.join(kPartyId, token, true);
    expect(host.device.openMicrophones).toBe(1);
    await host.voice.leave();
    expect(host.device.openMicrophones).toBe(0);
    expect(reports.at(-1)).toEqual([]);
  });
});

describe("joins that go nowhere", () => {
  const cases = [
    {
      name: "no application id",
      appId: "",
      person: "fanA",
      token: () => token,
      log: ["Missing Agora App ID"],
    },
    {
      name: "no token",
      appId: "app",
      person: "fanA",
      token: () => "",
      log: ["Missing Agora token"],
    },
    {
      name: "a foreign token",
      appId: "app",
      person: "fanA",
      token: () => "x".repeat(32),
      log: ["JOIN FAILED:", "voice/invalid-token"],
    },
    {
      name: "no participant record",
      appId: "app",
      person: "fanC",
      token: () => token,
      log: ["JOIN FAILED:", "voice/not-admitted"],
    },
  ] as const;

  it.each(cases)("$name: logged, not connected, nothing published", async (entry) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const warnings = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { voice, device } = voiceOf(entry.person, entry.appId);
    await voice.join(kPartyId, entry.token(), true);
    const [text, cause] = entry.log;
    expect(errors).toHaveBeenCalledTimes(1);
    expect(errors.mock.calls[0]?.[0]).toBe(text);
    if (cause) expect(errors.mock.calls[0]?.[1]).toMatchObject({ code: cause });
    await voice.applyRole(true);
    expect(warnings).toHaveBeenCalledWith("Not connected, skipping role update");
    expect(device.opened).toBe(0);
  });
});

describe("the host closing the voice", () => {
  it("ends everyone's channel: microphones closed, speakers gone dark", async () => {
    const warnings = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const host = voiceOf("host");
    const fan = voiceOf("fanA");
    const reports: SpeakerVolume[][] = [];
    fan.voice.onVolumes((speakers) => reports.push(speakers));
    await host.voice.join(kPartyId, token, true);
    await fan.voice.join(kPartyId, token, false);
    await expectHeard(fan.device, "host");
    await participants.toggleVoice(kPartyId, uids.host, true);
    await vi.waitFor(() => expect(host.device.openMicrophones).toBe(0));
    await vi.waitFor(() => expect(reports.at(-1)).toEqual([]));
    expect(warnings).toHaveBeenCalledWith("Voice channel closed:", "voice/voice-closed");
    await fan.voice.applyRole(true);
    expect(warnings).toHaveBeenCalledWith("Not connected, skipping role update");
  });
});
