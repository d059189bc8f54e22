// The processes around a host under test: the demo data of the platform service, a default
// handler for web links that records what it was given, and the end of what the host started.
import { execFile } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import process from "node:process";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";

/** The processes that `pid` started, and theirs in turn. */
export function descendants(pid) {
  const tasks = `/proc/${pid}/task`;
  if (!existsSync(tasks)) return [];
  const children = readdirSync(tasks).flatMap((task) => {
    try {
      return readFileSync(join(tasks, task, "children"), "utf8")
        .split(" ")
        .filter(Boolean);
    } catch {
      return [];
    }
  });
  return children.map(Number).flatMap((child) => [child, ...descendants(child)]);
}

/** Sends SIGTERM to each of `pids` and waits, bounded, until they are gone. */
export async function endProcesses(pids) {
  const alive = (pid) => existsSync(`/proc/${pid}`);
  for (const pid of pids.filter(alive)) process.kill(pid, "SIGTERM");
  for (let attempt = 0; attempt < 50 && pids.some(alive); attempt++) await sleep(100);
  for (const pid of pids.filter(alive)) process.kill(pid, "SIGKILL");
}

/**
 * Seeds `dataDir` with the demo data; resolves with the listener account as the seed printed
 * it ({ email, password, uid }).
 */
export async function seedDemo(serverBinary, dataDir, password) {
  const { stdout } = await promisify(execFile)(
    serverBinary,
    ["seed", "--demo", "--data", dataDir],
    {
      env: { ...process.env, LYRAVINE_DEMO_PASSWORD: password },
    },
  );
  const accounts = stdout
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => JSON.parse(line));
  const listener = accounts.find((entry) => entry.account === "listener");
  const artist = accounts.find((entry) => entry.account === "artist");
  if (!listener || !artist) throw new Error(`the seed printed no listener or artist:\n${stdout}`);
  return { listener, artist };
}

/**
 * Makes a home folder whose desktop settings name a test program as the default handler of
 * https links; the program appends each address it gets as one line to `record`. Returns the
 * environment variables that select that home.
 */
export function homeWithLinkHandler(home, record) {
  const applications = join(home, "data", "applications");
  const config = join(home, "config");
  mkdirSync(applications, { recursive: true });
  mkdirSync(config, { recursive: true });
  const program = join(home, "record-link");
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(program, 0o755);
  writeFileSync(
    join(applications, "lyravine-test-browser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Test browser",
      `Exec=${program} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;",
      "NoDisplay=true",
      "",
    ].join("\n"),
  );
  const defaults = [
    "[Default Applications]",
    "x-scheme-handler/http=lyravine-test-browser.desktop",
    "x-scheme-handler/https=lyravine-test-browser.desktop",
    "",
  ].join("\n");
  writeFileSync(join(config, "mimeapps.list"), defaults);
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: config,
    XDG_CACHE_HOME: join(home, "cache"),
  };
}
