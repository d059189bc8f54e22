// The client's first load: the bytes the page needs before the access gate shows (HTML plus the
// entry script and style sheets, raw and Brotli-compressed) against the bundle of the build this
// client replaces, and the time from navigation to the visible gate in Chromium, median of 20
// runs, against a one-line page served the same way in the same run.
//
// Usage: node bench/client/first-load.mjs BUILD_DIR   (after `npm run build --workspace client`)
import { mkdirSync,mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

import { launchChromium, startServer } from "@lyravine/test-support";

const kReplacedRaw = 3227483;
const kReplacedCompressed = 744055;
const kShellGoalCompressed = 150 * 1000;
const kRuns = 20;

const buildDir = process.argv[2] ?? "build";
const distDir = new URL("../../client/dist/", import.meta.url).pathname;

function brotli(bytes) {
  return brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}

// index.html and what it loads before any view: its module script, preloads and style sheets.
function firstLoadFiles() {
  const html = readFileSync(join(distDir, "index.html"), "utf8");
  const references = [...html.matchAll(/(?:src|href)="(?:\.\/|\/)?(assets\/[^"]+\.(?:js|css))"/g)];
  return ["index.html", ...new Set(references.map((match) => match[1]))];
}

function report(name, value, unit, baseline, baselineName, goal) {
  const ratio = value / baseline;
  console.log(
    `${name}: ${value.toFixed(unit === "bytes" ? 0 : 1)} ${unit} | ${baselineName}: ` +
      `${baseline.toFixed(unit === "bytes" ? 0 : 1)} ${unit} | ratio ${ratio.toFixed(3)}` +
      (goal ? ` | goal ${goal}` : ""),
  );
}


async function medianLoadMs(browser, url, visible) {
  const times = [];
  for (let run = 0; run < kRuns; run++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const start = performance.now();
    await page.goto(url);
    await page.getByText(visible).waitFor({ state: "visible", timeout: 15000 });
    times.push(performance.now() - start);
    await context.close();
  }
  times.sort((a, b) => a - b);
  return (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
}

async function main() {
  const files = firstLoadFiles();
  const bytes = files.map((file) => readFileSync(join(distDir, file)));
  const raw = bytes.reduce((sum, file) => sum + file.length, 0);
  const compressed = bytes.reduce((sum, file) => sum + brotli(file), 0);
  console.log(`first load: ${files.join(", ")}`);
  report("first load raw", raw, "bytes", kReplacedRaw, "replaced build", null);
  report(
    "first load brotli",
    compressed,
    "bytes",
    kReplacedCompressed,
    "replaced build",
    `≤ ${kShellGoalCompressed} bytes (${compressed <= kShellGoalCompressed ? "met" : "missed"})`,
  );

  const work = mkdtempSync(join(tmpdir(), "lyravine-first-load-"));
  const baselineDir = join(work, "baseline");
  mkdirSync(baselineDir);
  writeFileSync(join(baselineDir, "index.html"), "<!doctype html><p>Password protected</p>\n");
  const server = join(buildDir, "bin", "lyravine-server");
  const serve = (appDir, dataDir) =>
    startServer({ binary: server, dataDir, args: ["--app", appDir] });
  const app = await serve(distDir, join(work, "data-app"));
  const baseline = await serve(baselineDir, join(work, "data-baseline"));
  const browser = await launchChromium();
  try {
    const baselineMs = await medianLoadMs(browser, `${baseline.url}/`, "Password protected");
    const appMs = await medianLoadMs(browser, `${app.url}/`, "Password protected");
    report("navigation to visible gate", appMs, "ms", baselineMs, "one-line page", null);
  } finally {
    await browser.close();
    await app.stop();
    await baseline.stop();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
