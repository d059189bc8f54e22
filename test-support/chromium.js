// Debian's Chromium, launched the same way by the browser tests and the client benchmarks.
import { chromium } from "playwright-core";

// Audio may start without a gesture, as in the app, where songs follow one another.
const kChromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--autoplay-policy=no-user-gesture-required",
];

// A fake microphone (a tone), granted without asking, for the tests of voice memos.
export const kFakeMicrophoneArgs = [
  "--use-fake-device-for-media-stream",
  "--use-fake-ui-for-media-stream",
];

export function launchChromium(extraArgs = []) {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [...kChromiumArgs, ...extraArgs],
  });
}
