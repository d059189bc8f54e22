// The real platform service for tests and benchmarks: started on a free port (or a given one)
// of 127.0.0.1, ready once it prints where it listens.
import { join } from "node:path";
import process from "node:process";

import { Service } from "./processes.js";

/** The server binary: $LYRAVINE_SERVER_BIN, else the one `make build` makes. */
export function serverBinary() {
  return (
    process.env.LYRAVINE_SERVER_BIN ??
    // import.meta.dirname, since a test runner may give modules URLs of its own.
    join(import.meta.dirname, "../build/bin/lyravine-server")
  );
}

/**
 * Runs `serve` of `binary` on `dataDir`, listening on `listen` (default: a free port of
 * 127.0.0.1), with the extra `args`; resolves once it listens.
 */
export async function startServer({
  dataDir,
  listen = "127.0.0.1:0",
  args = [],
  env,
  binary = serverBinary(),
}) {
  const command = ["serve", "--data", dataDir, "--listen", listen, ...args];
  const { service, match } = await Service.start(binary, command, /listening on \S+:(\d+)/, {
    env,
  });
  const port = Number(match[1]);
  return { service, port, url: `http://127.0.0.1:${port}`, stop: () => service.stop() };
}
