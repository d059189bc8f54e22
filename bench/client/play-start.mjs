// Starting a song: the time from a click on a song row (which calls the player's `playSong`) to
// the first `playing` event of its audio, for a song served by the platform service, median of
// 20 runs, against a plain audio element playing the same file from the same service in the
// same page. The difference is the player's own work: the fan-status read and the start.
//
// Usage: node bench/client/play-start.mjs BUILD_DIR   (BUILD_DIR holds bin/lyravine-server)
/* global window, document, HTMLMediaElement, Audio -- used by the functions run in the page */
import { Buffer } from "node:buffer";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { freePort } from "@lyravine/test-support";

import {
  alternatingMedians,
  operator as runOperator,
  printRatio,
  seedDemo,
  serverIn,
  signInPage,
  withBuiltClient,
} from "./support.mjs";

const kSongSeconds = 30;
const kSampleRate = 44100;

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

function operator(dataDir, args) {
  return runOperator(server, dataDir, args);
}

function toneWav(seconds) {
  const samples = seconds * kSampleRate;
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write("RIFF", 0, "ascii");
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write("WAVEfmt ", 8, "ascii");
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(kSampleRate, 24);
  wav.writeUInt32LE(kSampleRate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write("data", 36, "ascii");
  wav.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) {
    wav.writeInt16LE(Math.round(3000 * Math.sin((2 * Math.PI * 440 * i) / kSampleRate)), 44 + i * 2);
  }
  return wav;
}

// The demo data, one song of the first demo artist and an album that lists it.
function seed(work, dataDir, baseUrl) {
  const lines = seedDemo(server, dataDir);
  const artist = lines.find((line) => line.account === "artist");
  const wavPath = join(work, "song.wav");
  writeFileSync(wavPath, toneWav(kSongSeconds));
  const path = "songs/bench-song.m4a";
  const { token } = JSON.parse(
    operator(dataDir, ["files", "put", path, wavPath, "--content-type", "audio/wav"]),
  );
  // A download address of the service, for which the player asks a granted address.
  const songURL = `${baseUrl}/files/v1/o/${encodeURIComponent(path)}?token=${token}`;
  const song = {
    songID: "bench-song",
    title: "Bench Song",
    artist: "Bench Artist",
    artistID: artist.uid,
    album: "Bench",
    songURL,
    previewURL: "",
    coverURL: "",
  };
  operator(dataDir, ["docs", "set", "songs/bench-song", JSON.stringify(song)]);
  const album = { albumID: "bench-album", albumName: "Bench", owner: artist.uid, songs: ["bench-song"] };
  operator(dataDir, ["docs", "set", `users/${artist.uid}/albums/bench-album`, JSON.stringify(album)]);
  return { artist, songURL };
}

// Notes when a click happens, when an audio element first plays after its `play()` and the
// address the player played (the song's granted address).
function watchPlayback() {
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function playAndWatch() {
    if (window.benchClickAt !== undefined) window.benchPlayedSrc ??= this.src;
    this.addEventListener("playing", () => (window.benchPlayingAt = performance.now()), {
      once: true,
    });
    return play.call(this);
  };
  document.addEventListener("click", () => (window.benchClickAt = performance.now()), true);
}

async function playerStartMs(page, row) {
  await page.evaluate(() => (window.benchPlayingAt = null));
  await row.click();
  await page.waitForFunction(() => window.benchPlayingAt !== null);
  return page.evaluate(() => window.benchPlayingAt - window.benchClickAt);
}

function plainStartMs(page, songURL) {
  return page.evaluate(
    (url) =>
      new Promise((done, fail) => {
        const audio = new Audio(url);
        const start = performance.now();
        audio.addEventListener("playing", () => {
          done(performance.now() - start);
          audio.pause();
          audio.removeAttribute("src");
          audio.load();
        });
        audio.play().catch(fail);
      }),
    songURL,
  );
}

await withBuiltClient("play-start", server, async ({ work, dataDir, browser, serve }) => {
  const port = await freePort();
  const { artist } = seed(work, dataDir, `http://127.0.0.1:${port}`);
  const service = await serve({ listen: `127.0.0.1:${port}` });
  const page = await browser.newPage();
  await page.addInitScript(watchPlayback);
  await signInPage(page, service.url, artist);
  await page.goto(`${service.url}/#/album/bench-album?uid=${artist.uid}`);
  const row = page.locator("li", { hasText: "Bench Song" });

  // The same file from the same address, without the player's work: the address is the one the
  // player played first, in the warm-up that comes before the first plain start.
  let songURL;
  const [playerMs, plainMs] = await alternatingMedians(
    () => playerStartMs(page, row),
    async () => plainStartMs(page, (songURL ??= await page.evaluate(() => window.benchPlayedSrc))),
  );
  printRatio("playSong to playing", playerMs, "plain audio element", plainMs);
});
