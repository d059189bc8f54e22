// What the client benchmarks share: Debian's Chromium and a service serving a built client.
import { spawn } from "node:child_process";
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

export function launchChromium() {
  return chromium.launch({ executablePath: "/usr/bin/chromium", args: kChromiumArgs });
}

/** Starts `server` on a free port serving `appDir`; resolves with the child and its address. */
export function startServer(server, appDir, dataDir) {
  const child = spawn(server, ["serve", "--app", appDir, "--data", dataDir, "--listen", "127.0.0.1:0"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  return new Promise((resolve, reject) => {
    let output = "";
    const timer = setTimeout(() => reject(new Error("the server did not start")), 15000);
    child.stdout.on("data", (chunk) => {
      output += chunk.toString();
      const port = /listening on \S+:(\d+)/.exec(output)?.[1];
      if (port === undefined) return;
      clearTimeout(timer);
      resolve({ child, url: `http://127.0.0.1:${port}` });
    });
    child.once("exit", (code) => reject(new Error(`the server exited with ${code}`)));
  });
}
