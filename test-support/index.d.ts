import type { ChildProcess, SpawnOptions } from "node:child_process";

import type { Browser } from "playwright-core";

/**
 * Debian's Chromium with the arguments every browser test and client benchmark uses, plus
 * `extraArgs`.
 */
export function launchChromium(extraArgs?: string[]): Promise<Browser>;

/** A fake microphone (a tone), granted without asking: for `launchChromium`'s `extraArgs`. */
export const kFakeMicrophoneArgs: string[];

/** Runs a command to its end; resolves with its standard output, rejects with its output. */
export function run(
  command: string,
  args: string[],
  options?: SpawnOptions & { input?: string },
): Promise<string>;

/** A port on 127.0.0.1 that nothing listens on right now. */
export function freePort(): Promise<number>;

/** A child process that runs until `stop`, keeping the end of its output for error messages. */
export class Service {
  /** Starts the command without waiting for anything. */
  static spawn(command: string, args: string[], options?: { env?: NodeJS.ProcessEnv }): Service;
  /** Starts the command and resolves once its output matches `ready`. */
  static start(
    command: string,
    args: string[],
    ready: RegExp,
    options?: { env?: NodeJS.ProcessEnv; timeoutMs?: number },
  ): Promise<{ service: Service; match: RegExpExecArray }>;
  private constructor(command: string, child: ChildProcess, output: () => string);
  readonly command: string;
  readonly child: ChildProcess;
  /** What the process wrote lately. */
  readonly output: () => string;
  readonly pid: number | undefined;
  /** Resolves with the match once the output matches `pattern`. */
  ready(pattern: RegExp, timeoutMs?: number): Promise<RegExpExecArray>;
  /** SIGTERM, then SIGKILL when the process outlives the grace period. */
  stop(): Promise<void>;
}

/** The server binary: $LYRAVINE_SERVER_BIN, else the one `make build` makes. */
export function serverBinary(): string;

export interface RunningServer {
  service: Service;
  port: number;
  /** http://127.0.0.1:<port> */
  url: string;
  stop(): Promise<void>;
}

/**
 * Runs `serve` of `binary` (default: serverBinary()) on `dataDir`, by default on a free port of
 * 127.0.0.1; resolves once it listens.
 */
export function startServer(options: {
  dataDir: string;
  listen?: string;
  args?: string[];
  env?: NodeJS.ProcessEnv;
  binary?: string;
}): Promise<RunningServer>;
