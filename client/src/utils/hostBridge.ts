// How the page talks to the desktop host. The host's start-up script sets `__LYRAVINE_HOST__`
// to true before the page runs and registers the script message handler `lyravine`, which
// answers every `{ command, args }` message with a promise (rejected when the host refuses).

interface HostMessageHandler {
  postMessage(message: { command: string; args: Record<string, unknown> }): Promise<unknown>;
}

interface HostGlobal {
  __LYRAVINE_HOST__?: unknown;
  webkit?: { messageHandlers?: { lyravine?: HostMessageHandler } };
}

function hostGlobal(): HostGlobal {
  return globalThis as HostGlobal;
}

/** True only inside the desktop host; an ordinary browser has no marker. */
export function isInsideHost(): boolean {
  return hostGlobal().__LYRAVINE_HOST__ === true;
}

/** Sends one command to the host; rejects when the channel is missing or the host refuses. */
export function invokeHost(command: string, args: Record<string, unknown>): Promise<unknown> {
  const handler = hostGlobal().webkit?.messageHandlers?.lyravine;
  if (!handler) return Promise.reject(new Error("the host command channel is missing"));
  return handler.postMessage({ command, args });
}
