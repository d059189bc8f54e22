// A small client of the W3C WebDriver protocol, with only the commands the host's browser tests
// use. Every command answers within the driver's own timeouts; waits are bounded here.
/* global fetch */
import { setTimeout as sleep } from "node:timers/promises";

const kElementKey = "element-6066-11e4-a52e-4f735466cecf";
const kPollMs = 100;

export class WebDriverError extends Error {}

async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) {
    const { error, message } = answer.value ?? {};
    throw new WebDriverError(`${method} ${path}: ${error}: ${message}`);
  }
  return answer.value;
}

/** Polls `probe` until it returns a value other than undefined; throws after `timeoutMs`. */
export async function waitFor(what, probe, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (failure) {
      last = failure;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}` + (last ? ` (last error: ${last})` : ""));
    }
    await sleep(kPollMs);
  }
}

/** One session of a driver at `base` ("http://127.0.0.1:PORT"). */
export class Session {
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  /** Waits until the driver answers, then starts a session with `capabilities`. */
  static async start(base, capabilities) {
    await waitFor("the driver to answer", async () =>
      (await call(base, "GET", "/status")).ready ? true : undefined,
    );
    const value = await call(base, "POST", "/session", { capabilities });
    return new Session(base, value.sessionId, value.capabilities);
  }

  command(method, path, body) {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  url() {
    return this.command("GET", "/url");
  }

  windowHandles() {
    return this.command("GET", "/window/handles");
  }

  /** Runs `script` as a function body with `args`; returns what it returns. */
  execute(script, ...args) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  /** Runs `script` as a function body whose last argument is the callback that ends it. */
  executeAsync(script, ...args) {
    return this.command("POST", "/execute/async", { script, args });
  }

  /** The first element that matches the selector (XPath when it starts with "/", else CSS). */
  async find(selector) {
    const using = selector.startsWith("/") ? "xpath" : "css selector";
    const value = await waitFor(`an element matching ${selector}`, () =>
      this.command("POST", "/element", { using, value: selector }),
    );
    return value[kElementKey];
  }

  async type(selector, text) {
    await this.command("POST", `/element/${await this.find(selector)}/value`, { text });
  }

  async click(selector) {
    await this.command("POST", `/element/${await this.find(selector)}/click`, {});
  }

  /** Ends the session; the driver closes the browser it started. */
  async end() {
    await this.command("DELETE", "").catch(() => undefined);
  }
}
