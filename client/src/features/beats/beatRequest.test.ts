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
import type { Beat } from "../../records/beat";
import type * as BeatsService from "../../services/beats";
import type * as Users from "../../services/users";
import { standInWindows, watchFunctionCalls } from "../payments/testing/functionCalls";

import type * as BeatRequestModule from "./beatRequest";

const kPassword = "request-pass";
const kProducerEmail = "request-producer@test.lyravine";
const kListenerEmail = "request-listener@test.lyravine";
const kGoldEmail = "request-gold@test.lyravine";
const kBeatId = "5b0a4f1e-8c55-4d7a-9d2e-3f1f6c1b2a01";
const kOpen = "open width=600,height=800";

let server: SeededServer;
let backend: typeof Backend;
let flow: typeof BeatRequestModule;
let beats: typeof BeatsService;
let users: typeof Users;
let producerUid: string;
let listenerUid: string;
let goldUid: string;
let beat: Beat;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    producerUid = operator.addUser(kProducerEmail, kPassword);
    listenerUid = operator.addUser(kListenerEmail, kPassword);
    goldUid = operator.addUser(kGoldEmail, kPassword);
    operator.setDoc(`users/${producerUid}`, { uid: producerUid, name: "Theo" });
    operator.setDoc(`users/${listenerUid}`, {
      uid: listenerUid,
      name: "Lee",
      email: kListenerEmail,
    });
    operator.setDoc(`users/${goldUid}`, {
      uid: goldUid,
      name: "Gilda",
      email: kGoldEmail,
      isGoldMember: true,
    });
    operator.setDoc(`beats/user_beats/users/${producerUid}/beats/${kBeatId}`, {
      producer: "Theo B",
      title: "Night Drive",
      beatID: kBeatId,
      producerID: producerUid,
      uid: producerUid,
      genres: [],
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  flow = await import("./beatRequest");
  beats = await import("../../services/beats");
  users = await import("../../services/users");
  const { beatOf } = await import("../../records/beat");
  beat = beatOf(kBeatId, {
    producer: "Theo B",
    title: "Night Drive",
    beatID: kBeatId,
    producerID: producerUid,
    uid: producerUid,
  });
});

afterAll(async () => {
  await server.stop();
});

let log: string[];
let confirm: MockInstance<Window["confirm"]>;
let alert: MockInstance<Window["alert"]>;

beforeEach(() => {
  log = [];
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
  confirm = vi.spyOn(window, "confirm");
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function signedInRecord(email: string) {
  const { uid } = (await signInWithEmailAndPassword(backend.auth, email, kPassword)).user;
  const record = await users.readUser(uid);
  if (!record) throw new Error(`no user record for ${email}`);
  return record;
}

async function requestsOfBeat() {
  await signInWithEmailAndPassword(backend.auth, kProducerEmail, kPassword);
  return beats.readBeatRequests(producerUid, kBeatId);
}

const kGoldOffer =
  'You have to have a Gold membership, to send a request for "Night Drive". It\'s only 5€/month. Proceed?';
const kMemberQuestion = "Theo B will be able to see your e-mail address to contact you. Proceed?";

describe("a request for a beat", () => {
  it("sends nothing when a user without Gold declines the offer", async () => {
    const sender = await signedInRecord(kListenerEmail);
    standInWindows(log);
    watchFunctionCalls(log);
    confirm.mockReturnValue(false);
    flow.requestBeat(sender, beat, () => undefined);
    await vi.waitFor(() => expect(confirm).toHaveBeenCalledWith(kGoldOffer));
    vi.advanceTimersByTime(5000);
    expect(log).toEqual([]);
    expect(await requestsOfBeat()).toEqual([]);
  });

  it("comes from a Gold member's own record once they agree", async () => {
    const sender = await signedInRecord(kGoldEmail);
    confirm.mockReturnValueOnce(false).mockReturnValueOnce(true);
    flow.requestBeat(sender, beat, () => undefined);
    expect(confirm).toHaveBeenLastCalledWith(kMemberQuestion);
    expect(await requestsOfBeat()).toEqual([]);

    await signedInRecord(kGoldEmail);
    flow.requestBeat(sender, beat, () => undefined);
    await vi.waitFor(() =>
      expect(alert).toHaveBeenCalledWith("✅ Deine Anfrage wurde erfolgreich verschickt."),
    );
    expect(await requestsOfBeat()).toMatchObject([
      {
        name: "Gilda",
        email: kGoldEmail,
        beatID: kBeatId,
        producerID: producerUid,
        producer: "Theo B",
        senderUID: goldUid,
        requestID: goldUid,
      },
    ]);
  });

  it("opens the Gold checkout within the click and goes on once the payment made the user Gold", async () => {
    const sender = await signedInRecord(kListenerEmail);
    const windows = standInWindows(log);
    watchFunctionCalls(log);
    confirm.mockReturnValue(true);
    const reread = vi.fn();
    flow.requestBeat(sender, beat, reread);
    // Still within the click: browsers refuse windows opened after an await.
    expect(log).toEqual([kOpen]);
    await vi.waitFor(() => expect(log).toEqual([kOpen, "call createGoldCheckoutSessionV1"]));
    const [checkout] = windows;
    await vi.waitFor(() => expect(checkout?.location.href).toMatch(/^https?:\/\//));

    // The payment service grants Gold; the client never writes it.
    await server.whileStopped((operator) =>
      operator.setDoc(`users/${listenerUid}`, {
        uid: listenerUid,
        name: "Lee",
        email: kListenerEmail,
        isGoldMember: true,
      }),
    );
    if (checkout) checkout.closed = true;
    vi.advanceTimersByTime(800);
    await vi.waitFor(() =>
      expect(alert).toHaveBeenCalledWith("✅ Deine Anfrage wurde erfolgreich verschickt."),
    );
    expect(confirm).toHaveBeenLastCalledWith(kMemberQuestion);
    expect(reread).toHaveBeenCalledWith(expect.objectContaining({ isGoldMember: true }));
    expect((await requestsOfBeat()).map((request) => request.senderUID)).toContain(listenerUid);
  });
});
