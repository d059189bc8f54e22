import type { App } from "./app.js";
import { LyravineError } from "./errors.js";

/** One exchange with the service's time route, in milliseconds since the epoch. */
export interface ClockSample {
  /** The local clock when the request left. */
  sentAt: number;
  /** The service's clock as it answered. */
  serviceNow: number;
  /** The local clock when the answer arrived. */
  receivedAt: number;
}

/** How far the service's clock is ahead of the local one, and how sure that is. */
export interface ClockEstimate {
  /** Service time minus local time; add it to `Date.now()` for the service's now. */
  offsetMs: number;
  /** The round trip of the sample the offset came from: the offset is off by at most half. */
  roundTripMs: number;
}

/** Samples taken when the caller names no count: enough to meet one quiet round trip. */
export const kDefaultClockSamples = 5;

/**
 * The estimate from the sample with the shortest round trip (the one least delayed on either
 * way), taking its answer as given halfway through the trip. Rejects an empty list.
 */
export function estimateFromSamples(samples: readonly ClockSample[]): ClockEstimate {
  let best: ClockSample | undefined;
  for (const sample of samples) {
    if (!best || sample.receivedAt - sample.sentAt < best.receivedAt - best.sentAt) best = sample;
  }
  if (!best) throw new LyravineError("invalid-argument", "a clock estimate needs a sample");
  return {
    offsetMs: best.serviceNow - (best.sentAt + best.receivedAt) / 2,
    roundTripMs: best.receivedAt - best.sentAt,
  };
}

/** Asks `GET /v1/time` once; rejects when the service fails or answers no integer time. */
export async function sampleServiceClock(app: App): Promise<ClockSample> {
  const sentAt = Date.now();
  const body = await app.send("/v1/time", { method: "GET", idToken: null });
  const receivedAt = Date.now();
  const serviceNow = (body as { now?: unknown } | undefined)?.now;
  if (typeof serviceNow !== "number" || !Number.isSafeInteger(serviceNow)) {
    throw new LyravineError("internal", "the time route answered no time");
  }
  return { sentAt, serviceNow, receivedAt };
}

/**
 * Estimates the service's clock from `sampleCount` exchanges made one after the other, so
 * they never queue behind each other. Rejects when any exchange fails.
 */
export async function estimateServiceClock(
  app: App,
  sampleCount = kDefaultClockSamples,
): Promise<ClockEstimate> {
  if (!Number.isInteger(sampleCount) || sampleCount < 1) {
    throw new LyravineError("invalid-argument", "a clock estimate needs at least one sample");
  }
  const samples: ClockSample[] = [];
  for (let taken = 0; taken < sampleCount; taken += 1) {
    samples.push(await sampleServiceClock(app));
  }
  return estimateFromSamples(samples);
}
