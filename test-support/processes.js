// Child processes of tests and benchmarks: commands run to their end, and services that run
// until stopped, each keeping the end of its output for error messages.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { clearTimeout, setTimeout } from "node:timers";

const kStartTimeoutMs = 15000;
const kStopTimeoutMs = 5000;
const kKeptOutputChars = 4000;

/** Keeps the last few thousand characters of a process's output. */
function collectOutput(child) {
  let output = "";
  const keep = (chunk) => {
    output = (output + chunk.toString()).slice(-kKeptOutputChars);
  };
  child.stdout?.on("data", keep);
  child.stderr?.on("data", keep);
  return () => output;
}

/** Runs a command to its end; resolves with its standard output, rejects with its output. */
export function run(command, args, options = {}) {
  const child = spawn(command, args, { ...options, stdio: ["pipe", "pipe", "pipe"] });
  child.stdin.end(options.input ?? "");
  let stdout = "";
  child.stdout.on("data", (chunk) => (stdout += chunk.toString()));
  const output = collectOutput(child);
  return new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => {
      if (code === 0) resolve(stdout);
      else reject(new Error(`${command} ${args.join(" ")} exited with ${code}:\n${output()}`));
    });
  });
}

/** A child process that runs until `stop`. */
export class Service {
  /** Starts the command without waiting for anything. */
  static spawn(command, args, { env } = {}) {
    const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    return new Service(command, child, collectOutput(child));
  }

  /**
   * Starts the command and resolves once its output matches `ready`, with the service and the
   * match; kills it and rejects when it ends first or stays silent too long.
   */
  static async start(command, args, ready, { env, timeoutMs } = {}) {
    const service = Service.spawn(command, args, { env });
    try {
      return { service, match: await service.ready(ready, timeoutMs) };
    } catch (failure) {
      service.child.kill("SIGKILL");
      throw failure;
    }
  }

  constructor(command, child, output) {
    this.command = command;
    this.child = child;
    /** What the process wrote lately. */
    this.output = output;
  }

  /** Resolves with the match once the output matches `pattern`; rejects when the process ends first. */
  ready(pattern, timeoutMs = kStartTimeoutMs) {
    const child = this.child;
    return new Promise((resolve, reject) => {
      const stopWatching = () => {
        clearTimeout(timer);
        child.stdout.off("data", check);
        child.stderr.off("data", check);
        child.off("exit", exited);
      };
      const fail = (why) => {
        stopWatching();
        reject(new Error(`${this.command} ${why}:\n${this.output()}`));
      };
      const check = () => {
        const match = pattern.exec(this.output());
        if (match === null) return;
        stopWatching();
        resolve(match);
      };
      const exited = (code) => fail(`exited with ${code}`);
      const timer = setTimeout(() => fail("did not get ready"), timeoutMs);
      child.stdout.on("data", check);
      child.stderr.on("data", check);
      child.once("error", (error) => fail(error.message));
      child.once("exit", exited);
      check();
    });
  }

  get pid() {
    return this.child.pid;
  }

  /** SIGTERM, then SIGKILL when the process outlives the grace period. */
  async stop() {
    const child = this.child;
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

/** A port on 127.0.0.1 that nothing listens on right now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}
