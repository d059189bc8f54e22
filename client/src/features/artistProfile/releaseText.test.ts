import { describe, expect, it } from "vitest";

import { releaseText, releaseTimeOf } from "./releaseText";

const kHour = 3_600_000;
const kNow = Date.UTC(2026, 2, 10, 12, 0, 0);

describe("releaseText", () => {
  // Days are rounded up: anything left of a day counts as a whole one.
  it.each([
    [-48 * kHour, "Available now"],
    [-1, "Available now"],
    [0, "Available now"],
    [1, "Available tomorrow"],
    [20 * kHour, "Available tomorrow"],
    [24 * kHour, "Available tomorrow"],
    [24 * kHour + 1, "Available in 2 days"],
    [30 * kHour, "Available in 2 days"],
    [7 * 24 * kHour, "Available in 7 days"],
    [7 * 24 * kHour + 1, "Available Mar 17"],
    [30 * 24 * kHour, "Available Apr 9"],
  ])("a release %d ms away reads %s", (away, text) => {
    expect(releaseText(kNow + away, kNow, "en-US")).toBe(text);
  });

  it("writes the far date in the viewer's locale", () => {
    expect(releaseText(kNow + 30 * 24 * kHour, kNow, "de-DE")).toBe("Available 9. Apr.");
  });
});

describe("releaseTimeOf", () => {
  it.each([
    ["a number of milliseconds", kNow, kNow],
    ["an ISO text", "2026-03-10T12:00:00Z", kNow],
    ["text that names no date", "soon", null],
    ["nothing", undefined, null],
  ])("reads %s", (_, moment, expected) => {
    expect(releaseTimeOf(moment)).toBe(expected);
  });
});
