import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  type MockInstance,
  vi,
} from "vitest";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import {
  resultAnswer,
  standInWindows,
  watchFunctionCalls,
} from "../features/payments/testing/functionCalls";
import type * as PageReload from "../utils/pageReload";

import type * as Payments from "./payments";

const kListenerEmail = "payments-listener@test.lyravine";
const kPassword = "payments-pass";
const kOpen = "open width=600,height=800";

let server: SeededServer;
let backend: typeof Backend;
let payments: typeof Payments;
let pageReload: typeof PageReload;
let listenerUid: string;
let artistUid: string;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    listenerUid = operator.addUser(kListenerEmail, kPassword);
    artistUid = operator.addUser("payments-artist@test.lyravine", kPassword);
    operator.setDoc(`users/${artistUid}`, { uid: artistUid, name: "Nova", isArtist: true });
    operator.setDoc(`users/${listenerUid}`, { uid: listenerUid, name: "Lee", isArtist: false });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  payments = await import("./payments");
  pageReload = await import("../utils/pageReload");
});

afterAll(async () => {
  await server.stop();
});

let log: string[];
let alert: MockInstance<Window["alert"]>;
let reload: MockInstance<() => void>;

beforeEach(async () => {
  await signInWithEmailAndPassword(backend.auth, kListenerEmail, kPassword);
  // Only the window checks run on a fake clock; requests to the service stay real.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  log = [];
  alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
  reload = vi.spyOn(pageReload, "reloadPage").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("getSupportLevel", () => {
  it.each([
    [false, false, "none"],
    [true, false, "fan"],
    [true, true, "premium"],
    [false, true, "premium"],
  ])("isFan %s and isPremiumFan %s are %s", (isFan, isPremiumFan, level) => {
    expect(payments.getSupportLevel(isFan, isPremiumFan)).toBe(level);
  });
});

describe("the checkout", () => {
  it.each([
    ["fan", "createCheckoutSessionV2"],
    ["premium", "createPremiumCheckoutSessionV2"],
    ["anything else", "createCheckoutSessionV2"],
  ])("opens its window before the %s checkout is asked", async (tier, callable) => {
    standInWindows(log);
    watchFunctionCalls(log);
    const started = payments.startStripeSubscription(artistUid, tier);
    // Still within the click: browsers refuse windows opened after an await.
    expect(log).toEqual([kOpen]);
    await started;
    expect(log).toEqual([kOpen, `call ${callable}`]);
  });

  it("asks nothing without a window and tells the user to allow popups", async () => {
    standInWindows(log, false);
    watchFunctionCalls(log);
    await payments.startStripeSubscription(artistUid);
    expect(log).toEqual([kOpen]);
    expect(alert).toHaveBeenCalledWith("Please allow popups for this site.");
  });

  it.each([
    ["no address", {}],
    ["an address that is no web page", { url: "javascript:alert(1)" }],
  ])("closes the window and checks nothing for an answer with %s", async (_, result) => {
    const windows = standInWindows(log);
    watchFunctionCalls(log, { createCheckoutSessionV2: resultAnswer(result) });
    await payments.startStripeSubscription(artistUid);
    const [checkout] = windows;
    expect(alert).toHaveBeenCalledWith("Keine gültige Stripe-URL erhalten.");
    expect(checkout?.close).toHaveBeenCalledOnce();
    expect(checkout?.location.href).toBe("");
    vi.advanceTimersByTime(8000);
    expect(reload).not.toHaveBeenCalled();
  });

  it("closes the window and alerts the service's message when the checkout is refused", async () => {
    const windows = standInWindows(log);
    // No such artist: the service refuses with a message of its own.
    await payments.startStripeSubscription("no-such-artist");
    const [checkout] = windows;
    expect(console.error).toHaveBeenCalledOnce();
    const [prefix, failure] = vi.mocked(console.error).mock.calls[0] ?? [];
    expect(prefix).toBe("❌ Stripe checkout error:");
    expect(alert).toHaveBeenCalledWith((failure as Error).message);
    expect(checkout?.close).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(8000);
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("the page windows of the service", () => {
  it.each([
    ["fan checkout", () => payments.startStripeSubscription(artistUid), 800],
    ["premium checkout", () => payments.startStripeSubscription(artistUid, "premium"), 800],
    ["onboarding", () => payments.startStripeOnboarding(), 500],
  ])("%s: loads the page and reloads once its window closed", async (_, start, everyMs) => {
    const windows = standInWindows(log);
    await start();
    const [page] = windows;
    expect(alert).not.toHaveBeenCalled();
    expect(page?.location.href).toMatch(/^https?:\/\//);
    vi.advanceTimersByTime(everyMs * 5);
    expect(reload).not.toHaveBeenCalled();

    if (page) page.closed = true;
    vi.advanceTimersByTime(everyMs - 1);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(everyMs * 5);
    expect(reload).toHaveBeenCalledOnce();
  });
});

describe("the Gold checkout", () => {
  it("opens its window first and calls back, without reloading, once the window closed", async () => {
    const windows = standInWindows(log);
    watchFunctionCalls(log);
    const onClosed = vi.fn();
    const started = payments.startGoldCheckout(onClosed);
    expect(log).toEqual([kOpen]);
    await started;
    expect(log).toEqual([kOpen, "call createGoldCheckoutSessionV1"]);
    const [checkout] = windows;
    expect(checkout?.location.href).toMatch(/^https?:\/\//);
    vi.advanceTimersByTime(8000);
    expect(onClosed).not.toHaveBeenCalled();
    if (checkout) checkout.closed = true;
    vi.advanceTimersByTime(800);
    expect(onClosed).toHaveBeenCalledOnce();
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("the onboarding from the own profile", () => {
  it("opens its window before the account is asked for", async () => {
    standInWindows(log);
    watchFunctionCalls(log);
    const started = payments.startStripeOnboarding();
    expect(log).toEqual([kOpen]);
    await started;
    expect(log).toEqual([kOpen, "call createStripeAccountV2"]);
  });

  it("tells the user to allow popups without a window", async () => {
    standInWindows(log, false);
    watchFunctionCalls(log);
    await payments.startStripeOnboarding();
    expect(log).toEqual([kOpen]);
    expect(alert).toHaveBeenCalledWith("Please allow popups for this site.");
  });

  it("closes the window and alerts when the account cannot be set up", async () => {
    await signOut(backend.auth);
    const windows = standInWindows(log);
    await payments.startStripeOnboarding();
    const [onboarding] = windows;
    expect(alert).toHaveBeenCalledWith("Fehler beim Einrichten deines Kontos.");
    expect(console.error).toHaveBeenCalledWith("❌ Stripe onboarding error:", expect.any(Error));
    expect(onboarding?.close).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(5000);
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("cancelStripeSubscription", () => {
  it("logs a refused cancel and passes it on", async () => {
    // Nobody supports themselves through a subscription.
    const cancel = payments.cancelStripeSubscription(listenerUid);
    await expect(cancel).rejects.toThrow();
    const failure = await cancel.catch((error: unknown) => error);
    expect(console.error).toHaveBeenCalledWith("❌ Cancel subscription error:", failure);
    expect(alert).not.toHaveBeenCalled();
  });

  it("completes when there is nothing to cancel", async () => {
    await expect(payments.cancelStripeSubscription(artistUid)).resolves.toBeUndefined();
  });
});
