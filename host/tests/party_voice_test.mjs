// The host of a live listening party speaks through the real window: the page in the host's web
// view signs in, joins the party's voice channel with the client's VoiceService over the
// service's relay and publishes WebKit's stand-in microphone, while a guest admitted to the
// party listens at the relay. Microphone allowed: the guest hears the host's voice. Denied: the
// role change fails, nothing reaches the guest and the host's record still lets them speak.
// Run under a virtual X server:
//
//   LYRAVINE_PARTY_VOICE_PROBE_BIN=.../host_party_voice_probe \
//     LYRAVINE_SERVER_BIN=.../lyravine-server xvfb-run -a node --test host/tests/party_voice_test.mjs
/* global fetch */
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import process from "node:process";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath, URL } from "node:url";

import { run, startServer } from "@lyravine/test-support";
import { build } from "vite";
import { WebSocket } from "ws";

const kProbeBinary = process.env.LYRAVINE_PARTY_VOICE_PROBE_BIN;
const kServerBinary = process.env.LYRAVINE_SERVER_BIN;
const clientSource = (path) => fileURLToPath(new URL(`../../client/src/${path}`, import.meta.url));
const kSdkEntry = fileURLToPath(new URL("../../sdk/src/index.ts", import.meta.url));

const kPartyId = "sunday-session";
const kPassword = "party-voice-pass";
const kHostEmail = "nova@party-voice.test";
const kGuestEmail = "guest@party-voice.test";
const kMicrophoneQuestion = "Let Lyravine use your microphone?";
// How long the page speaks once it has joined.
const kSpeakMs = 3000;
// 20 ms of 16-bit samples at 16 kHz, as the client frames its microphone.
const kFrameBytes = 640;
// One second of frames.
const kSteadyVoiceFrames = 50;
// Quieter than this (about −50 dBFS) counts as silence.
const kSilentRms = 100;

const work = mkdtempSync(join(tmpdir(), "lyravine-party-voice-"));
const data = join(work, "data");
let server;
// The file that holds the page script.
let pageScript;
let hostUid;
let guestToken;
let hostToken;
let partyToken;
let probeRuns = 0;

/** The operator command `args` on the data directory, with `input` on its standard input. */
async function operator(args, input = "") {
  return run(kServerBinary, [...args, "--data", data], { input });
}

async function addUser(email, displayName) {
  const { uid } = JSON.parse(await operator(["users", "add", email], `${kPassword}\n`));
  await operator(["docs", "set", `users/${uid}`, JSON.stringify({ uid, displayName })]);
  return uid;
}

function inHours(hours) {
  return { $timestamp: Math.round((Date.now() + hours * 3_600_000) * 1000) };
}

/** A free party of the host, scheduled for tomorrow and started by the test. */
async function seedParty() {
  const party = {
    title: "Sunday Session",
    artistID: hostUid,
    coHostIDs: [],
    status: "scheduled",
    partyDate: inHours(24),
    createdAt: inHours(-1),
    trackIds: ["song-1"],
    currentTrackIndex: 0,
    trackStartedAt: null,
    playbackState: "idle",
    voiceEnabled: false,
    voice: { provider: "agora", token: "" },
    imageURL: "",
    promotionText: "",
    freeForAll: true,
    peopleMax: 100,
    price: 0,
    purchaseCount: 0,
    genre: "Pop",
    genre_lower: "pop",
  };
  await operator(["docs", "set", `listeningParties/${kPartyId}`, JSON.stringify(party)]);
}

async function post(path, body, idToken) {
  const headers = { "Content-Type": "application/json" };
  if (idToken) headers.Authorization = `Bearer ${idToken}`;
  const response = await fetch(`${server.url}${path}`, {
    method: "POST",
    headers,
    body: JSON.stringify(body),
  });
  const answer = await response.json();
  assert.ok(response.ok, `${path}: ${JSON.stringify(answer)}`);
  return answer;
}

async function signIn(email) {
  return (await post("/auth/v1/signIn", { email, password: kPassword })).idToken;
}

function callParty(name, idToken) {
  return post(`/functions/europe-west3/${name}`, { data: { partyId: kPartyId } }, idToken);
}

async function readFields(path, idToken) {
  const response = await fetch(`${server.url}/v1/documents/${path}`, {
    headers: { Authorization: `Bearer ${idToken}` },
  });
  const document = await response.json();
  assert.ok(response.ok && document.exists, `${path}: ${JSON.stringify(document)}`);
  return document.fields;
}

/**
 * The page script: the client's own modules, bundled for the app page with this service's
 * address, that sign in as the host, join the party's channel as a speaker, speak for a while,
 * leave and report what happened.
 */
async function bundlePageScript(session) {
  const entry = join(work, "speak.js");
  writeFileSync(
    entry,
    `
import { signInWithEmailAndPassword } from "@lyravine/sdk";
import { auth } from ${JSON.stringify(clientSource("backend.ts"))};
import { voiceRelay } from ${JSON.stringify(clientSource("services/voiceRelay.ts"))};
import { BrowserVoiceAudio } from ${JSON.stringify(clientSource("voice/BrowserVoiceAudio.ts"))};
import { VoiceService } from ${JSON.stringify(clientSource("voice/VoiceService.ts"))};

const session = ${JSON.stringify(session)};
const report = (outcome) =>
  window.webkit.messageHandlers.probe.postMessage(JSON.stringify(outcome));

// What the voice service logs as failures.
const errors = [];
const logError = console.error.bind(console);
console.error = (...args) => {
  errors.push(args.map(String).join(" "));
  logError(...args);
};

// The page's relay, noting whether it admitted the page and how many frames the page sent.
const seen = { joined: false, framesSent: 0 };
const relay = {
  async connect(channelId, token, events) {
    const link = await voiceRelay.connect(channelId, token, events);
    seen.joined = true;
    const send = link.sendAudio.bind(link);
    link.sendAudio = (frame) => {
      seen.framesSent += 1;
      send(frame);
    };
    return link;
  },
};

window.addEventListener("load", async () => {
  try {
    await signInWithEmailAndPassword(auth, session.email, session.password);
    const voice = new VoiceService({
      appId: import.meta.env.VITE_VOICE_APP_ID,
      relay,
      audio: new BrowserVoiceAudio(),
    });
    voice.startAudio();
    await voice.join(session.partyId, session.token, true);
    await new Promise((resolve) => setTimeout(resolve, session.speakMs));
    await voice.leave();
    report({ ...seen, errors });
  } catch (error) {
    report({ error: String(error) });
  }
});
`,
  );
  // The settings the client's build takes from its environment.
  writeFileSync(
    join(work, ".env"),
    `VITE_SERVICE_URL=${server.url}\nVITE_VOICE_APP_ID=lyravine-local\n`,
  );
  const result = await build({
    configFile: false,
    root: work,
    envDir: work,
    publicDir: false,
    logLevel: "silent",
    resolve: { alias: { "@lyravine/sdk": kSdkEntry } },
    build: {
      write: false,
      minify: false,
      lib: { entry, formats: ["iife"], name: "PartyVoicePage" },
    },
  });
  const [output] = Array.isArray(result) ? result : [result];
  return output.output[0].code;
}

/**
 * Joins the party's channel at the relay as the guest and keeps what arrives: each audio frame
 * with its speaker and loudness, and the volume reports.
 */
async function listen() {
  const socket = new WebSocket(`${server.url.replace(/^http/, "ws")}/v1/voice`);
  const heard = { frames: [], volumes: [], closed: null };
  const joined = new Promise((resolve, reject) => {
    socket.on("open", () => {
      socket.send(JSON.stringify({ type: "auth", token: guestToken }));
      socket.send(JSON.stringify({ type: "join", partyId: kPartyId, token: partyToken }));
    });
    socket.on("message", (message, isBinary) => {
      if (isBinary) {
        heard.frames.push(parseFrame(message));
        return;
      }
      const text = JSON.parse(message.toString());
      if (text.type === "joined") resolve();
      if (text.type === "volume") heard.volumes.push(...text.speakers);
    });
    socket.on("close", (code, reason) => {
      heard.closed = `${code} ${reason}`;
      reject(new Error(`the relay refused the guest: ${heard.closed}`));
    });
  });
  await joined;
  return {
    heard,
    close: async () => {
      socket.close(1000);
      await new Promise((resolve) => (heard.closed ? resolve() : socket.once("close", resolve)));
    },
  };
}

/** A forwarded frame: uid length, uid, frame number, then 16-bit little-endian PCM. */
function parseFrame(bytes) {
  const uidLength = bytes[0];
  const uid = bytes.subarray(1, 1 + uidLength).toString("utf8");
  const pcm = bytes.subarray(1 + uidLength + 4);
  let sum = 0;
  for (let offset = 0; offset + 1 < pcm.length; offset += 2) sum += pcm.readInt16LE(offset) ** 2;
  return { uid, bytes: pcm.length, rms: Math.sqrt(sum / Math.max(1, pcm.length / 2)) };
}

/** Runs the page in the host's window, answering its microphone question with `answer`. */
async function speakInHost(answer) {
  // A home of its own, so the web view's storage never touches the user's.
  const home = join(work, `home-${(probeRuns += 1)}`);
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
  };
  return JSON.parse(await run(kProbeBinary, [pageScript, answer], { env }));
}

before(async () => {
  assert.ok(kProbeBinary && kServerBinary, "LYRAVINE_PARTY_VOICE_PROBE_BIN and LYRAVINE_SERVER_BIN");
  hostUid = await addUser(kHostEmail, "Nova Reyes");
  await addUser(kGuestEmail, "Lena Listener");
  await seedParty();
  server = await startServer({ binary: kServerBinary, dataDir: data });
  hostToken = await signIn(kHostEmail);
  guestToken = await signIn(kGuestEmail);
  await callParty("startListeningPartyV2", hostToken);
  await callParty("joinListeningPartyV2", guestToken);
  // As the host's "Open Voice" does: voice open, and the host on stage as a speaker.
  await post(
    "/v1/commit",
    {
      writes: [
        { update: `listeningParties/${kPartyId}`, fields: { voiceEnabled: true } },
        {
          set: `listeningParties/${kPartyId}/participants/${hostUid}`,
          fields: { role: "artist", canSpeak: true, handRaised: false },
          transforms: [{ field: "joinedAt", serverTimestamp: true }],
        },
      ],
    },
    hostToken,
  );
  partyToken = (await readFields(`listeningParties/${kPartyId}`, guestToken)).voice.token;
  assert.match(partyToken, /^[A-Za-z0-9]{32}$/);
  pageScript = join(work, "page.js");
  const bundled = await bundlePageScript({
    email: kHostEmail,
    password: kPassword,
    partyId: kPartyId,
    token: partyToken,
    speakMs: kSpeakMs,
  });
  writeFileSync(pageScript, bundled);
});

after(async () => {
  await server?.stop();
  rmSync(work, { recursive: true, force: true, maxRetries: 5 });
});

const kCases = [
  { answer: "Allow", heard: true },
  { answer: "Deny", heard: false },
];

for (const { answer, heard } of kCases) {
  test(`microphone answered "${answer}": the guest ${heard ? "hears" : "hears nothing of"} the host`, async () => {
    const guest = await listen();
    const page = await speakInHost(answer);
    // Frames still on their way when the page left.
    await sleep(500);
    await guest.close();

    assert.deepEqual(page.dialogs, [kMicrophoneQuestion]);
    assert.equal(page.joined, true, JSON.stringify(page));
    const fromHost = guest.heard.frames.filter((frame) => frame.uid === hostUid);
    const hostVolumes = guest.heard.volumes.filter((speaker) => speaker.uid === hostUid);
    if (heard) {
      assert.deepEqual(page.errors, []);
      // At least a second of the host's voice, none of it more than the page sent.
      assert.ok(
        fromHost.length >= kSteadyVoiceFrames && fromHost.length <= page.framesSent,
        `heard ${fromHost.length} of the ${page.framesSent} frames the page sent`,
      );
      assert.deepEqual([...new Set(fromHost.map((frame) => frame.bytes))], [kFrameBytes]);
      const loudest = Math.max(...fromHost.map((frame) => frame.rms));
      assert.ok(loudest > kSilentRms, `the loudest frame's RMS is ${loudest}`);
      assert.ok(hostVolumes.some((speaker) => speaker.level > 0), JSON.stringify(hostVolumes));
    } else {
      assert.equal(page.errors.length, 1, JSON.stringify(page.errors));
      assert.match(page.errors[0], /^ROLE UPDATE FAILED: NotAllowedError/);
      assert.equal(page.framesSent, 0);
      assert.deepEqual(fromHost, []);
      assert.deepEqual(hostVolumes, []);
    }
    // Only the microphone failed: the record still lets the host speak.
    const own = await readFields(`listeningParties/${kPartyId}/participants/${hostUid}`, hostToken);
    assert.equal(own.canSpeak, true);
  });
}
