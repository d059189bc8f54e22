import { afterEach, describe, expect, it, vi } from "vitest";

import { unregisterServiceWorkers } from "./unregisterServiceWorkers";

function installServiceWorkers(
  getRegistrations: () => Promise<{ unregister(): Promise<boolean> }[]>,
) {
  Object.defineProperty(navigator, "serviceWorker", {
    configurable: true,
    value: { getRegistrations },
  });
}

afterEach(() => {
  Reflect.deleteProperty(navigator, "serviceWorker");
  vi.restoreAllMocks();
});

describe("unregisterServiceWorkers", () => {
  it("unregisters every worker an earlier deployment left", async () => {
    const registrations = [
      { unregister: vi.fn(async () => true) },
      { unregister: vi.fn(async () => true) },
    ];
    installServiceWorkers(async () => registrations);
    await unregisterServiceWorkers();
    for (const registration of registrations)
      expect(registration.unregister).toHaveBeenCalledOnce();
  });

  it("only logs a failure", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const failure = new Error("SecurityError");
    installServiceWorkers(() => Promise.reject(failure));
    await expect(unregisterServiceWorkers()).resolves.toBeUndefined();
    expect(consoleError).toHaveBeenCalledWith("Service Worker unregistration failed:", failure);
  });

  it("does nothing where service workers do not exist", async () => {
    await expect(unregisterServiceWorkers()).resolves.toBeUndefined();
  });
});
