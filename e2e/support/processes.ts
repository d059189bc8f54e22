import { spawn, type ChildProcess, type SpawnOptions } from "node:child_process";
import { fileURLToPath } from "node:url";

const kStartTimeoutMs = 15000;
const kStopTimeoutMs = 5000;
const kKeptOutputChars = 4000;

export function serverBinary(): string {
  return (
    process.env["LYRAVINE_SERVER_BIN"] ??
    fileURLToPath(new URL("../../build/bin/lyravine-server", import.meta.url))
  );
}

/** Keeps the last few thousand characters of a process's output for error messages. */
function collectOutput(child: ChildProcess): () => string {
  let output = "";
  const keep = (chunk: Buffer) => {
    output = (output + chunk.toString()).slice(-kKeptOutputChars);
  };
  child.stdout?.on("data", keep);
  child.stderr?.on("data", keep);
  return () => output;
}

/** Runs a command to its end; resolves with its standard output, rejects with its output. */
export function run(command: string, args: string[], options: SpawnOptions = {}): Promise<string> {
  const child = spawn(command, args, { ...options, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  child.stdout?.on("data", (chunk: Buffer) => (stdout += chunk.toString()));
  const output = collectOutput(child);
  return new Promise((done, fail) => {
    child.once("error", fail);
    child.once("exit", (code) => {
      if (code === 0) done(stdout);
      else fail(new Error(`${command} ${args.join(" ")} exited with ${code}:\n${output()}`));
    });
  });
}

/** A child process that runs until `stop`. */
export class Service {
  private constructor(
    private readonly child: ChildProcess,
    /** What the process wrote so far. */
    readonly output: () => string,
  ) {}

  /** Starts the command and resolves once its output matches `ready`. */
  static start(command: string, args: string[], ready: RegExp): Promise<Service> {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
    const output = collectOutput(child);
    return new Promise((done, fail) => {
      const timer = setTimeout(() => {
        child.kill("SIGKILL");
        fail(new Error(`${command} did not start:\n${output()}`));
      }, kStartTimeoutMs);
      const check = () => {
        if (!ready.test(output())) return;
        clearTimeout(timer);
        child.stdout?.off("data", check);
        done(new Service(child, output));
      };
      child.stdout?.on("data", check);
      child.once("error", fail);
      child.once("exit", (code) => {
        clearTimeout(timer);
        fail(new Error(`${command} exited with ${code}:\n${output()}`));
      });
    });
  }

  /** SIGTERM, then SIGKILL if the process outlives the grace period. */
  async stop(): Promise<void> {
    const child = this.child;
    if (child.exitCode !== null || child.signalCode !== null) return;
    await new Promise<void>((done) => {
      const timer = setTimeout(() => child.kill("SIGKILL"), kStopTimeoutMs);
      child.once("exit", () => {
        clearTimeout(timer);
        done();
      });
      child.kill("SIGTERM");
    });
  }
}
