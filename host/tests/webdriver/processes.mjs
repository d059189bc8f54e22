// The processes around a host under test: the WebDriver service, the platform service with the
// demo data, and a default handler for web links that records what it was given.
import { spawn, execFile } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import process from "node:process";
import { clearTimeout, setTimeout } from "node:timers";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";

const kStartTimeoutMs = 15000;
const kStopTimeoutMs = 5000;
const kKeptOutputChars = 4000;

/** A port on 127.0.0.1 that nothing listens on right now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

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

/** A child process that runs until `stop`, keeping the end of its output for error messages. */
export class Child {
  constructor(command, args, env) {
    this.command = command;
    this.output = "";
    this.process = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    const keep = (chunk) =>
      (this.output = (this.output + chunk.toString()).slice(-kKeptOutputChars));
    this.process.stdout.on("data", keep);
    this.process.stderr.on("data", keep);
  }

  /** Resolves once the output matches `ready`; rejects when the process ends first. */
  ready(pattern) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => fail("did not get ready"), kStartTimeoutMs);
      const check = () => {
        const match = pattern.exec(this.output);
        if (match === null) return;
        clearTimeout(timer);
        resolve(match);
      };
      const fail = (why) => {
        clearTimeout(timer);
        reject(new Error(`${this.command} ${why}:\n${this.output}`));
      };
      this.process.stdout.on("data", check);
      this.process.stderr.on("data", check);
      this.process.once("exit", (code) => fail(`exited with ${code}`));
      check();
    });
  }

  /** SIGTERM, then SIGKILL when the process outlives the grace period. */
  async stop() {
    const child = this.process;
    if (child.exitCode !== null || child.signalCode !== null) return;
    await new Promise((resolve) => {
      const timer = setTimeout(() => child.kill("SIGKILL"), kStopTimeoutMs);
      child.once("exit", () => {
        clearTimeout(timer);
        resolve();
      });
      child.kill("SIGTERM");
    });
  }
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
  if (!listener) throw new Error(`the seed printed no listener:\n${stdout}`);
  return listener;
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
