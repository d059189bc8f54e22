import { describe, expect, it } from "vitest";

import { formatCountdown, remainingSeconds } from "./partyCountdown";

describe("formatCountdown", () => {
  it.each([
    [0, "LIVE RIGHT NOW"],
    [-1, "LIVE RIGHT NOW"],
    [-90_000, "LIVE RIGHT NOW"],
    [1, "0m 1s"],
    [59, "0m 59s"],
    [60, "1m 0s"],
    [3599, "59m 59s"],
    [3600, "1h 0m 0s"],
    [3661, "1h 1m 1s"],
    [86_399, "23h 59m 59s"],
    [86_400, "1d 0h 0m 0s"],
    [90_061, "1d 1h 1m 1s"],
    [86_400 * 12 + 59, "12d 0h 0m 59s"],
  ])("%i seconds read %j", (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });
});

describe("remainingSeconds", () => {
  it.each([
    [10_000, 0, 10],
    [10_999, 0, 10],
    [1_500, 1_000, 0],
    [1_000, 1_000, 0],
    [1_000, 1_001, -1],
  ])("start %i, now %i: %i whole seconds left", (startMs, nowMs, seconds) => {
    expect(remainingSeconds(startMs, nowMs)).toBe(seconds);
  });
});
