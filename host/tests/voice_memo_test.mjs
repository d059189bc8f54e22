// A voice memo recorded in one engine plays in the other at its full five seconds: recorded in
// the host's web view with WebKit's stand-in microphone and played in Chromium, and recorded in
// Chromium with its fake microphone and played in the host's web view. Both memos are uploaded
// to a real platform service under the chat's name and type and played from their download
// address. A recording left midway releases the microphone. Run under a virtual X server:
//
//   LYRAVINE_MEMO_PROBE_BIN=.../host_voice_memo_probe LYRAVINE_SERVER_BIN=.../lyravine-server \
//     xvfb-run -a node --test host/tests/voice_memo_test.mjs
//
// Audio, navigator, AbortController, setTimeout and the recorder script's VoiceMemo are used in
// the pages.
/* global fetch, Audio, navigator, AbortController, setTimeout, VoiceMemo */
import assert from "node:assert/strict";
import { Buffer } from "node:buffer";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import process from "node:process";
import { after, before, test } from "node:test";
import { fileURLToPath, URL } from "node:url";

import { kFakeMicrophoneArgs, launchChromium, run, startServer } from "@lyravine/test-support";
import { build } from "vite";

const kProbeBinary = process.env.LYRAVINE_MEMO_PROBE_BIN;
const kServerBinary = process.env.LYRAVINE_SERVER_BIN;
const kRecorderSource = fileURLToPath(
  new URL("../../client/src/utils/voiceMemoRecorder.ts", import.meta.url),
);
const kMemoSeconds = 5;
// What the chat stores a memo as.
const kStoredType = "audio/m4a";

const work = mkdtempSync(join(tmpdir(), "lyravine-voice-memo-"));
let server;
let browser;
let idToken;
let recorderScript;
let lastName = 0;

/** The client's recorder as a classic script that defines the global `VoiceMemo`. */
async function bundleRecorder() {
  const result = await build({
    configFile: false,
    root: work,
    publicDir: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: false,
      lib: { entry: kRecorderSource, formats: ["iife"], name: "VoiceMemo" },
    },
  });
  const [output] = Array.isArray(result) ? result : [result];
  return output.output[0].code;
}

async function call(path, body, headers) {
  const response = await fetch(`${server.url}${path}`, { method: "POST", body, headers });
  const answer = await response.json();
  assert.ok(response.ok, `${path}: ${JSON.stringify(answer)}`);
  return answer;
}

/** Stores `bytes` as the chat does and returns the download address. */
async function uploadMemo(bytes) {
  // One name per memo, from the clock, as the chat names them.
  lastName = Math.max(Date.now(), lastName + 1);
  const path = `voiceMessages/${lastName}.m4a`;
  const object = await call(`/files/v1/o/${encodeURIComponent(path)}`, bytes, {
    Authorization: `Bearer ${idToken}`,
    "Content-Type": kStoredType,
  });
  assert.equal(object.contentType, kStoredType);
  return object.downloadUrl;
}

/** Opens a Chromium page in a secure context, with the recorder loaded. */
async function chromiumPage() {
  const page = await browser.newPage();
  await page.goto(`${server.url}/healthz`);
  await page.addScriptTag({ content: recorderScript });
  return page;
}

function assertFullLength(outcome, engine) {
  assert.ok(!("error" in outcome), `${engine}: ${JSON.stringify(outcome)}`);
  // Shown as 0:05, and played to its end.
  assert.ok(Math.abs(outcome.duration - kMemoSeconds) < 0.01, JSON.stringify(outcome));
  assert.ok(Math.abs(outcome.endedAt - kMemoSeconds) < 0.01, JSON.stringify(outcome));
}

before(async () => {
  assert.ok(kProbeBinary && kServerBinary, "LYRAVINE_MEMO_PROBE_BIN and LYRAVINE_SERVER_BIN");
  recorderScript = await bundleRecorder();
  server = await startServer({ binary: kServerBinary, dataDir: join(work, "data") });
  const session = await call(
    "/auth/v1/signUp",
    JSON.stringify({ email: "memo@example.org", password: "memo-password" }),
    { "Content-Type": "application/json" },
  );
  idToken = session.idToken;
  browser = await launchChromium(kFakeMicrophoneArgs);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(work, { recursive: true, force: true, maxRetries: 5 });
});

test("a memo recorded in the host plays in Chromium for five seconds", async () => {
  const recorder = join(work, "recorder.js");
  const memoFile = join(work, "host-memo");
  writeFileSync(recorder, recorderScript);
  const recorded = JSON.parse(await run(kProbeBinary, ["record", recorder, memoFile]));
  assert.deepEqual(recorded.dialogs, ["Let Lyravine use your microphone?"]);
  const address = await uploadMemo(readFileSync(memoFile));

  const page = await chromiumPage();
  const played = await page.evaluate(
    (url) =>
      new Promise((resolve) => {
        const audio = new Audio(url);
        audio.onended = () => resolve({ duration: audio.duration, endedAt: audio.currentTime });
        audio.onerror = () => resolve({ error: `media error ${audio.error.code}` });
        audio.play().catch((error) => resolve({ error: error.name }));
      }),
    address,
  );
  await page.close();
  assertFullLength(played, "Chromium");
});

test("a memo recorded in Chromium plays in the host for five seconds", async () => {
  const page = await chromiumPage();
  const recorded = await page.evaluate(async (milliseconds) => {
    const memo = await VoiceMemo.recordVoiceMemo(milliseconds);
    return Array.from(new Uint8Array(await memo.blob.arrayBuffer()));
  }, kMemoSeconds * 1000);
  await page.close();
  const address = await uploadMemo(Buffer.from(recorded));

  const played = JSON.parse(await run(kProbeBinary, ["play", address]));
  assertFullLength(played, "the host");
});

test("leaving mid-recording rejects with an AbortError and releases the microphone", async () => {
  const page = await chromiumPage();
  const outcome = await page.evaluate(async () => {
    const streams = [];
    const ask = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
    navigator.mediaDevices.getUserMedia = async (constraints) => {
      const stream = await ask(constraints);
      streams.push(stream);
      return stream;
    };
    const controller = new AbortController();
    const recording = VoiceMemo.recordVoiceMemo(5000, {
      signal: controller.signal,
      onStart: () => setTimeout(() => controller.abort(), 500),
    });
    const error = await recording.then(
      () => "recorded",
      (failure) => failure.name,
    );
    const tracks = streams.flatMap((stream) => stream.getTracks());
    return { error, tracks: tracks.map((track) => `${track.kind}:${track.readyState}`) };
  });
  await page.close();
  assert.deepEqual(outcome, { error: "AbortError", tracks: ["audio:ended"] });
});
