import { afterEach, beforeEach, describe, expect, it, type MockInstance, vi } from "vitest";

import { openExternal } from "./openExternal";

type HostAnswer = "accepts" | "refuses";

/** Stands in for what the desktop host's start-up script installs before the page runs. */
function installHost(answer: HostAnswer) {
  const postMessage = vi.fn((message: unknown) =>
    answer === "accepts"
      ? Promise.resolve(message)
      : Promise.reject(new Error("target not allowed")),
  );
  Object.assign(globalThis, {
    __LYRAVINE_HOST__: true,
    webkit: { messageHandlers: { lyravine: { postMessage } } },
  });
  return postMessage;
}

let open: MockInstance<Window["open"]>;
let consoleError: MockInstance<Console["error"]>;

beforeEach(() => {
  open = vi.spyOn(window, "open").mockReturnValue(null);
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  const global = globalThis as Record<string, unknown>;
  delete global["__LYRAVINE_HOST__"];
  delete global["webkit"];
});

describe("openExternal", () => {
  it("opens a new tab in an ordinary browser", async () => {
    await openExternal("https://example.org/artist");
    expect(open).toHaveBeenCalledWith(
      "https://example.org/artist",
      "_blank",
      "noopener,noreferrer",
    );
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("hands the link to the host inside the desktop app", async () => {
    const postMessage = installHost("accepts");
    await openExternal("mailto:band@example.org");
    expect(postMessage).toHaveBeenCalledWith({
      command: "plugin:shell|open",
      args: { path: "mailto:band@example.org" },
    });
    expect(open).not.toHaveBeenCalled();
  });

  it("falls back to a new tab with the console line when the host refuses", async () => {
    installHost("refuses");
    await openExternal("https://example.org/shop");
    expect(consoleError).toHaveBeenCalledWith("Error opening external link:", expect.any(Error));
    expect(open).toHaveBeenCalledWith("https://example.org/shop", "_blank", "noopener,noreferrer");
  });

  it("falls back when the marker is set but the command channel is missing", async () => {
    Object.assign(globalThis, { __LYRAVINE_HOST__: true });
    await openExternal("tel:0123456");
    expect(consoleError).toHaveBeenCalledWith("Error opening external link:", expect.any(Error));
    expect(open).toHaveBeenCalledWith("tel:0123456", "_blank", "noopener,noreferrer");
  });

  it("treats a marker that is not exactly true as an ordinary browser", async () => {
    const postMessage = installHost("accepts");
    Object.assign(globalThis, { __LYRAVINE_HOST__: "yes" });
    await openExternal("https://example.org/");
    expect(postMessage).not.toHaveBeenCalled();
    expect(open).toHaveBeenCalledOnce();
  });

  it.each([
    "javascript:alert(1)",
    "data:text/html,<b>x</b>",
    "file:///etc/passwd",
    "not a url",
    "",
  ])("never opens %j, in the host or outside", async (url) => {
    const postMessage = installHost("accepts");
    await openExternal(url);
    expect(postMessage).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
    expect(consoleError).toHaveBeenCalledWith("Error opening external link:", expect.any(Error));
  });
});
