import { signInWithEmailAndPassword } from "@lyravine/sdk";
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

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as PageReload from "../../utils/pageReload";
import {
  resultAnswer,
  type StandInWindow,
  standInWindows,
  watchFunctionCalls,
} from "../payments/testing/functionCalls";

import { seedParty } from "./testing/partyFixtures";
import type * as TicketCheckout from "./ticketCheckout";

const kGuest = { email: "checkout-guest@test.lyravine", password: "guest-pass" };
const kCall = "call createPartyCheckoutSessionV2";

let server: SeededServer;
let backend: typeof Backend;
let checkout: typeof TicketCheckout;
let pageReload: typeof PageReload;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const hostUid = operator.addUser("checkout-host@test.lyravine", "host-pass");
    const guestUid = operator.addUser(kGuest.email, kGuest.password);
    operator.setDoc(`users/${hostUid}`, { uid: hostUid, name: "Nova", isArtist: true });
    operator.setDoc(`users/${guestUid}`, { uid: guestUid, name: "Lee", isArtist: false });
    seedParty(operator, "paid", hostUid, { freeForAll: false, price: 5 });
    seedParty(operator, "free", hostUid);
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  checkout = await import("./ticketCheckout");
  pageReload = await import("../../utils/pageReload");
  await signInWithEmailAndPassword(backend.auth, kGuest.email, kGuest.password);
});

afterAll(async () => {
  await server.stop();
});

let log: string[];
let reload: MockInstance<() => void>;
let logged: MockInstance<typeof console.log>;
let failed: MockInstance<typeof console.error>;

beforeEach(() => {
  log = [];
  reload = vi.spyOn(pageReload, "reloadPage").mockImplementation(() => undefined);
  logged = vi.spyOn(console, "log").mockImplementation(() => undefined);
  failed = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("checkoutWindowFeatures", () => {
  it.each([
    [{ screenX: 0, screenY: 0, outerWidth: 1200, outerHeight: 800 }, "left=350,top=50"],
    [{ screenX: 100, screenY: 40, outerWidth: 1000, outerHeight: 650 }, "left=350,top=15"],
    [{ screenX: -1920, screenY: 0, outerWidth: 400, outerHeight: 600 }, "left=-1970,top=-50"],
  ])("centres 500 × 700 over %j", (frame, place) => {
    expect(checkout.checkoutWindowFeatures(frame)).toBe(`width=500,height=700,${place}`);
  });
});

describe("isCheckoutSuccess", () => {
  const opened = {} as Window;
  const other = {} as Window;
  const own = "http://localhost:5173";
  const success = { type: "STRIPE_SUCCESS", partyId: "paid" };

  it.each([
    ["the opened window from our origin", opened, own, success, true],
    ["another window", other, own, success, false],
    ["no window", null, own, success, false],
    ["another origin", opened, "https://evil.example", success, false],
    ["another message", opened, own, { type: "OTHER" }, false],
    ["no data", opened, own, null, false],
  ])("%s: %s", (_, source, origin, data, accepted) => {
    expect(checkout.isCheckoutSuccess({ source, origin, data }, opened, own)).toBe(accepted);
  });
});

describe("startTicketCheckout", () => {
  function openedWindow(windows: StandInWindow[]): StandInWindow {
    const [page] = windows;
    if (!page) throw new Error("no window opened");
    return page;
  }

  it("opens the named, centred window before the service is asked", async () => {
    const windows = standInWindows(log);
    watchFunctionCalls(log);
    checkout.startTicketCheckout("paid");
    const features = checkout.checkoutWindowFeatures(window);
    // Still within the click: browsers refuse windows opened after an await.
    expect(log).toEqual([`open ${features}`]);
    expect(window.open).toHaveBeenCalledWith("", "StripeCheckout", features);
    await vi.waitFor(() => expect(log).toEqual([`open ${features}`, kCall]));
    expect(windows).toHaveLength(1);
  });

  it("asks nothing when no window opens", async () => {
    standInWindows(log, false);
    watchFunctionCalls(log);
    checkout.startTicketCheckout("paid");
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(log).toHaveLength(1);
    expect(failed).toHaveBeenCalledWith("❌ Ticket checkout error:", expect.any(Error));
  });

  it.each([
    ["no address", {}],
    ["an address that is no web page", { url: "javascript:alert(1)" }],
  ])("closes the window for an answer with %s", async (_, result) => {
    const windows = standInWindows(log);
    watchFunctionCalls(log, { createPartyCheckoutSessionV2: resultAnswer(result) });
    checkout.startTicketCheckout("paid");
    const page = openedWindow(windows);
    await vi.waitFor(() => expect(page.close).toHaveBeenCalledOnce());
    expect(page.location.href).toBe("");
    expect(failed).toHaveBeenCalledWith(
      "❌ createPartyCheckoutSessionV2 error:",
      expect.any(Error),
    );
  });

  it("closes the window when the service refuses the ticket of a free party", async () => {
    const windows = standInWindows(log);
    checkout.startTicketCheckout("free");
    const page = openedWindow(windows);
    await vi.waitFor(() => expect(page.close).toHaveBeenCalledOnce());
    expect(failed).toHaveBeenCalledWith(
      "❌ createPartyCheckoutSessionV2 error:",
      expect.objectContaining({ message: "This party is free." }),
    );
  });

  it("reloads 1500 ms after its own window's success message from our origin, once", async () => {
    const windows = standInWindows(log);
    checkout.startTicketCheckout("paid");
    const page = openedWindow(windows);
    await vi.waitFor(() => expect(page.location.href).toMatch(/^http/));
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const own = window.location.origin;
    const send = (source: object, origin: string) =>
      window.dispatchEvent(
        new MessageEvent("message", {
          source: source as MessageEventSource,
          origin,
          data: { type: "STRIPE_SUCCESS", partyId: "paid" },
        }),
      );

    send({}, own);
    send(page, "https://pay.example.com");
    vi.advanceTimersByTime(5000);
    expect(reload).not.toHaveBeenCalled();
    expect(logged).not.toHaveBeenCalledWith("🎉 Purchase complete");

    send(page, own);
    expect(logged).toHaveBeenCalledWith("🎉 Purchase complete");
    vi.advanceTimersByTime(1499);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledOnce();

    send(page, own);
    vi.advanceTimersByTime(5000);
    expect(reload).toHaveBeenCalledOnce();
  });
});
