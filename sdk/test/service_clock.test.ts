import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  type App,
  type ClockSample,
  createApp,
  estimateFromSamples,
  estimateServiceClock,
  LyravineError,
  sampleServiceClock,
} from "../src/index.js";

import { TestServer } from "./server.js";

let server: TestServer;
let app: App;

beforeAll(async () => {
  server = await TestServer.start({ openRules: false });
  // Nobody signs in: the time route answers anyone.
  app = server.app();
});

afterAll(async () => {
  await server.destroy();
});

function sample(sentAt: number, serviceNow: number, receivedAt: number): ClockSample {
  return { sentAt, serviceNow, receivedAt };
}

describe("estimateFromSamples", () => {
  it.each([
    ["one sample: its midpoint", [sample(1000, 6010, 1020)], 5000, 20],
    [
      "the shortest round trip wins over a later, slower one",
      [sample(0, 5004, 8), sample(100, 5300, 300)],
      5000,
      8,
    ],
    [
      "a service behind the local clock gives a negative offset",
      [sample(10_000, 7_000, 10_400), sample(11_000, 8_003, 11_006)],
      -3000,
      6,
    ],
    ["equal round trips: the first taken", [sample(0, 50, 10), sample(20, 90, 30)], 45, 10],
  ])("%s", (_, samples, offsetMs, roundTripMs) => {
    expect(estimateFromSamples(samples)).toEqual({ offsetMs, roundTripMs });
  });

  it("refuses to estimate from nothing", () => {
    expect(() => estimateFromSamples([])).toThrow(LyravineError);
  });
});

describe("the service clock", () => {
  it("samples the service's time between the request leaving and the answer arriving", async () => {
    const { sentAt, serviceNow, receivedAt } = await sampleServiceClock(app);
    // The service runs on this machine's clock, which it reports in whole milliseconds.
    expect(Number.isInteger(serviceNow)).toBe(true);
    expect(serviceNow).toBeGreaterThanOrEqual(sentAt - 1);
    expect(serviceNow).toBeLessThanOrEqual(receivedAt + 1);
  });

  it("estimates an offset within half a round trip of this machine's own clock", async () => {
    const { offsetMs, roundTripMs } = await estimateServiceClock(app, 4);
    expect(roundTripMs).toBeGreaterThanOrEqual(0);
    expect(Math.abs(offsetMs)).toBeLessThanOrEqual(roundTripMs / 2 + 1);
  });

  it.each([0, -1, 1.5])("refuses %s samples without asking the service", async (count) => {
    const unreachable = createApp({ serviceUrl: "http://127.0.0.1:1" });
    const refusal = await estimateServiceClock(unreachable, count).catch((e: unknown) => e);
    expect(refusal).toBeInstanceOf(LyravineError);
    expect((refusal as LyravineError).code).toBe("invalid-argument");
  });

  it("rejects as unavailable when the service cannot be reached", async () => {
    const unreachable = createApp({ serviceUrl: "http://127.0.0.1:1" });
    const refusal = await estimateServiceClock(unreachable).catch((e: unknown) => e);
    expect((refusal as LyravineError).code).toBe("unavailable");
  });
});
