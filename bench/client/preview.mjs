// The preview clip on the user's machine: `createAudioPreview` on a generated 5-minute 48 kHz
// stereo WAV in Chromium, median of several runs, against decoding the same file alone
// (decodeAudioData) in the same page and run. The ratio shows what cutting, rendering and
// encoding the 20-second clip add to the decode that every preview needs anyway.
//
// Usage: node bench/client/preview.mjs
/* global window, Blob, AudioContext -- the functions handed to page.evaluate run in the page. */
import { fileURLToPath } from "node:url";

import { launchChromium } from "@lyravine/test-support";
import { build } from "esbuild";

const kRuns = 7;
const kSeconds = 300;
const kSampleRate = 48000;
const kChannels = 2;

const entry = fileURLToPath(new URL("../../client/src/utils/createAudioPreview.ts", import.meta.url));

/** The preview maker as one script that puts `createAudioPreview` on the page's window. */
async function previewScript() {
  const result = await build({
    stdin: {
      contents: `import { createAudioPreview } from ${JSON.stringify(entry)};
window.createAudioPreview = createAudioPreview;`,
      resolveDir: fileURLToPath(new URL(".", import.meta.url)),
      loader: "ts",
    },
    bundle: true,
    format: "iife",
    write: false,
  });
  return result.outputFiles[0].text;
}

/** Runs in the page: builds the WAV there, so 57 MB never cross the automation channel. */
function makeWav({ seconds, rate, channels }) {
  const frames = seconds * rate;
  const bytes = new ArrayBuffer(44 + frames * channels * 2);
  const view = new DataView(bytes);
  const text = (offset, value) =>
    [...value].forEach((char, i) => view.setUint8(offset + i, char.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, bytes.byteLength - 8, true);
  text(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * channels * 2, true);
  view.setUint16(32, channels * 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, frames * channels * 2, true);
  const samples = new Int16Array(bytes, 44);
  for (let frame = 0; frame < frames; frame++) {
    const value = Math.round(8000 * Math.sin((2 * Math.PI * 440 * frame) / rate));
    for (let channel = 0; channel < channels; channel++) samples[frame * channels + channel] = value;
  }
  window.benchWav = new Blob([bytes], { type: "audio/wav" });
  return bytes.byteLength;
}

async function decodeOnlyMs(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    const context = new AudioContext();
    await context.decodeAudioData(await window.benchWav.arrayBuffer());
    await context.close();
    return performance.now() - start;
  });
}

async function previewMs(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    const clip = await window.createAudioPreview(window.benchWav);
    const elapsed = performance.now() - start;
    if (clip.size <= 44) throw new Error("the preview is empty");
    return elapsed;
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  const script = await previewScript();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.setContent("<!doctype html><title>preview bench</title>");
    await page.addScriptTag({ content: script });
    const size = await page.evaluate(makeWav, {
      seconds: kSeconds,
      rate: kSampleRate,
      channels: kChannels,
    });
    console.log(`input: ${kSeconds} s, ${kSampleRate} Hz, ${kChannels} channels, ${size} bytes`);
    // One warm-up of each, then alternate so drift on a shared machine hits both alike.
    await decodeOnlyMs(page);
    await previewMs(page);
    const decode = [];
    const preview = [];
    for (let run = 0; run < kRuns; run++) {
      decode.push(await decodeOnlyMs(page));
      preview.push(await previewMs(page));
    }
    const decodeMedian = median(decode);
    const previewMedian = median(preview);
    console.log(
      `createAudioPreview: ${previewMedian.toFixed(1)} ms | decodeAudioData alone: ` +
        `${decodeMedian.toFixed(1)} ms | ratio ${(previewMedian / decodeMedian).toFixed(3)}`,
    );
  } finally {
    await browser.close();
  }
}

await main();
