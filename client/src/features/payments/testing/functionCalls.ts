import { vi } from "vitest";

/** A whole answer of the functions route, as the service would send it. */
export interface FunctionAnswer {
  status: number;
  body: unknown;
}

/** The service's answer of a function that completed with `result`. */
export function resultAnswer(result: unknown): FunctionAnswer {
  return { status: 200, body: { result } };
}

/**
 * Logs every backend function call of the page as "call {name}" into `log` when it leaves. The
 * calls named in `answers` get that answer at the network edge, for answers the real service
 * never gives (a page without address); every other request reaches the real service.
 */
export function watchFunctionCalls(
  log: string[],
  answers: Record<string, FunctionAnswer> = {},
): void {
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    const name = /\/functions\/[^/]+\/([^/?]+)$/.exec(String(input))?.[1];
    if (name === undefined) return original(input, init);
    log.push(`call ${name}`);
    const answer = answers[name];
    if (!answer) return original(input, init);
    const body = JSON.stringify(answer.body);
    const headers = { "content-type": "application/json" };
    return Promise.resolve(new Response(body, { status: answer.status, headers }));
  });
}

/** A window the page opened, as far as the payment flows use it; the test closes it by hand. */
export interface StandInWindow {
  closed: boolean;
  close(): void;
  location: { href: string };
}

/**
 * Makes `window.open` answer a stand-in window (or null, as a browser that refuses it), logging
 * "open {features}" into `log`; answers the windows opened, in order.
 */
export function standInWindows(log: string[], opens = true): StandInWindow[] {
  const opened: StandInWindow[] = [];
  vi.spyOn(window, "open").mockImplementation((_url, _target, features) => {
    log.push(`open ${features ?? ""}`);
    if (!opens) return null;
    const page: StandInWindow = {
      closed: false,
      close: vi.fn(() => {
        page.closed = true;
      }),
      location: { href: "" },
    };
    opened.push(page);
    return page as unknown as Window;
  });
  return opened;
}
