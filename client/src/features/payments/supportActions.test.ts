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

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";

import type * as Actions from "./supportActions";
import type { SupportState } from "./supportActions";
import { standInWindows, watchFunctionCalls } from "./testing/functionCalls";

const kListenerEmail = "actions-listener@test.lyravine";
const kPassword = "actions-pass";
const kOpen = "open width=600,height=800";

let server: SeededServer;
let backend: typeof Backend;
let actions: typeof Actions;
let listenerUid: string;
let artistUid: string;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    listenerUid = operator.addUser(kListenerEmail, kPassword);
    artistUid = operator.addUser("actions-artist@test.lyravine", kPassword);
    operator.setDoc(`users/${artistUid}`, { uid: artistUid, name: "Nova", isArtist: true });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  actions = await import("./supportActions");
});

afterAll(async () => {
  await server.stop();
});

const kNone: SupportState = { isFan: false, isPremiumFan: false };
const kFan: SupportState = { isFan: true, isPremiumFan: false };
const kPremium: SupportState = { isFan: true, isPremiumFan: true };

type ActionName = "runFanAction" | "runPremiumAction";

let log: string[];
let confirm: MockInstance<Window["confirm"]>;
let alert: MockInstance<Window["alert"]>;

beforeEach(async () => {
  await signInWithEmailAndPassword(backend.auth, kListenerEmail, kPassword);
  // A checkout that gets its page checks its window on a fake clock, dropped after each test.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  log = [];
  confirm = vi.spyOn(window, "confirm");
  alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  standInWindows(log);
  watchFunctionCalls(log);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Runs an action on Nova's profile; answers the support state it leaves (given `support`). */
async function run(name: ActionName, support: SupportState, owner = artistUid) {
  let shown = support;
  const setSupport = vi.fn((change: (state: SupportState) => SupportState) => {
    shown = change(shown);
  });
  await actions[name]({ artistUid: owner, artistName: "Nova", support, setSupport });
  return { shown: () => shown, setSupport };
}

describe("the fan and premium actions", () => {
  it.each<[ActionName, SupportState]>([
    ["runFanAction", kNone],
    ["runFanAction", kPremium],
    ["runPremiumAction", kNone],
    ["runPremiumAction", kPremium],
  ])("%s does nothing without a signed-in viewer (%j)", async (name, support) => {
    await signOut(backend.auth);
    const { setSupport } = await run(name, support);
    expect(confirm).not.toHaveBeenCalled();
    expect(log).toEqual([]);
    expect(setSupport).not.toHaveBeenCalled();
  });

  it.each<[ActionName, SupportState, string]>([
    ["runFanAction", kNone, "Do you want to become a Fan of Nova? It costs 1€/month."],
    ["runFanAction", kFan, "Don't you want to be a fan anymore?\nThe payment is being stopped."],
    [
      "runFanAction",
      { isFan: false, isPremiumFan: true },
      "Don't you want to be a fan anymore?\nThe payment is being stopped.",
    ],
    [
      "runPremiumAction",
      kNone,
      "Do you want to become a Premium Fan of Nova? It costs 3.49€/month.",
    ],
    [
      "runPremiumAction",
      kFan,
      "Do you want to become a Premium Fan of Nova? It costs 3.49€/month.",
    ],
    [
      "runPremiumAction",
      kPremium,
      "Don't you want to be a Premium Fan anymore?\nThe payment is being stopped.",
    ],
  ])("%s for %j asks and, declined, does nothing", async (name, support, question) => {
    confirm.mockReturnValue(false);
    const { setSupport } = await run(name, support);
    expect(confirm).toHaveBeenCalledExactlyOnceWith(question);
    expect(log).toEqual([]);
    expect(setSupport).not.toHaveBeenCalled();
  });

  it.each<[ActionName, SupportState, string]>([
    ["runFanAction", kNone, "createCheckoutSessionV2"],
    ["runPremiumAction", kNone, "createPremiumCheckoutSessionV2"],
    ["runPremiumAction", kFan, "createPremiumCheckoutSessionV2"],
  ])("%s for %j, confirmed, opens the window and then asks %s", async (name, support, callable) => {
    confirm.mockReturnValue(true);
    const running = run(name, support);
    // The question does not end the click: the window opens before anything is awaited.
    expect(log).toEqual([kOpen]);
    const { setSupport } = await running;
    expect(log).toEqual([kOpen, `call ${callable}`]);
    expect(setSupport).not.toHaveBeenCalled();
  });

  it.each<[ActionName, SupportState]>([
    ["runFanAction", kFan],
    ["runPremiumAction", kPremium],
  ])("%s leaves %j as it was when the cancel fails", async (name, support) => {
    confirm.mockReturnValue(true);
    // Nobody cancels a subscription to themselves: the service refuses it.
    const { setSupport } = await run(name, support, listenerUid);
    expect(log).toEqual(["call cancelSubscriptionV2"]);
    expect(setSupport).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith("❌ Cancel subscription error:", expect.any(Error));
    expect(alert).not.toHaveBeenCalled();
  });

  it.each<[ActionName, SupportState, SupportState]>([
    ["runFanAction", kPremium, kNone],
    ["runFanAction", kFan, kNone],
    ["runPremiumAction", kPremium, kFan],
  ])("%s clears %j to %j once the cancel completed", async (name, support, after) => {
    confirm.mockReturnValue(true);
    const { shown } = await run(name, support);
    expect(log).toEqual(["call cancelSubscriptionV2"]);
    expect(shown()).toEqual(after);
  });
});
