/** Every failure the SDK reports: a stable `code` to branch on and a `message` for developers. */
export class LyravineError extends Error {
  readonly code: string;

  constructor(code: string, message: string) {
    super(message);
    this.name = "LyravineError";
    this.code = code;
  }
}

interface ErrorBody {
  code?: unknown;
  message?: unknown;
}

/** Turns a failed HTTP answer of the service into an error, keeping the server's code. */
export function errorFromBody(status: number, body: unknown): LyravineError {
  const { code, message } = (body ?? {}) as ErrorBody;
  if (typeof code === "string" && typeof message === "string") {
    return new LyravineError(code, message);
  }
  return new LyravineError("internal", `the service answered HTTP ${status}`);
}
