import type { App, ServiceAnswer } from "./app.js";
import { LyravineError } from "./errors.js";

export class Functions {
  constructor(
    readonly app: App,
    readonly region: string,
  ) {}
}

export function getFunctions(app: App, region = "europe-west3"): Functions {
  return app.component(`functions/${region}`, () => new Functions(app, region));
}

interface CallableAnswer {
  result?: unknown;
  error?: { status?: unknown; message?: unknown };
  code?: unknown;
  message?: unknown;
}

/**
 * A function's own error carries a status such as NOT_FOUND; a failure before the function
 * ran (an unknown route, a refused origin) carries the service's usual code and message.
 */
export function callableError(
  answer: CallableAnswer | undefined,
  httpStatus: number,
): LyravineError {
  const fallback = `the function answered HTTP ${httpStatus}`;
  const { error } = answer ?? {};
  if (typeof error?.status === "string") {
    const code = error.status.toLowerCase().replace(/_/g, "-");
    return new LyravineError(
      `functions/${code}`,
      typeof error.message === "string" ? error.message : fallback,
    );
  }
  if (typeof answer?.code === "string") {
    const message = typeof answer.message === "string" ? answer.message : fallback;
    return new LyravineError(`functions/${answer.code}`, message);
  }
  return new LyravineError("functions/internal", fallback);
}

/** A server function called with JSON data; it answers JSON data. */
export function httpsCallable<Request = unknown, Response = unknown>(
  functions: Functions,
  name: string,
): (data?: Request) => Promise<{ data: Response }> {
  const path = `/functions/${encodeURIComponent(functions.region)}/${encodeURIComponent(name)}`;
  return async (data) => {
    let reply: ServiceAnswer;
    try {
      reply = await functions.app.exchange(path, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ data: data ?? null }),
      });
    } catch (cause) {
      // Only an unreachable service rejects here; its code takes the prefix of every callable's.
      throw new LyravineError("functions/unavailable", messageOf(cause));
    }
    const answer = (reply.body ?? undefined) as CallableAnswer | undefined;
    if (!reply.ok || answer === undefined || answer.error !== undefined) {
      throw callableError(answer, reply.status);
    }
    return { data: answer.result as Response };
  };
}

function messageOf(cause: unknown): string {
  return cause instanceof Error ? cause.message : String(cause);
}
