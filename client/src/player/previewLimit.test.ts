import { describe, expect, it } from "vitest";

import { mayResume, mustStop, reportsStream, seekTarget, shownDuration } from "./previewLimit";

describe("the preview limit", () => {
  // position, fan, playback stops, resume allowed, seek to 120 lands at
  it.each([
    [0, false, false, true, 20],
    [19.9, false, false, true, 20],
    [20, false, true, false, 20],
    [25, false, true, false, 20],
    [20, true, false, true, 120],
    [95, true, false, true, 120],
  ])("at %s s, fan %s: stops %s, resumes %s, seeks to %s", (at, fan, stops, resumes, seek) => {
    expect(mustStop(at, fan)).toBe(stops);
    expect(mayResume(at, fan)).toBe(resumes);
    expect(seekTarget(120, fan)).toBe(seek);
  });

  it("lets a non-fan seek anywhere below the limit", () => {
    expect(seekTarget(10, false)).toBe(10);
    expect(seekTarget(-3, false)).toBe(0);
  });

  // position, fan, already reported, reports now
  it.each([
    [29.9, true, false, false],
    [30, true, false, true],
    [34.99, true, false, true],
    [35, true, false, false],
    [40, true, false, false],
    [31, true, true, false],
    [31, false, false, false],
  ])("at %s s, fan %s, reported %s: reports %s", (at, fan, reported, reports) => {
    expect(reportsStream(at, fan, reported)).toBe(reports);
  });

  // duration, fan, shown
  it.each([
    [0, true, 0],
    [Number.NaN, true, 0],
    [183, true, 183],
    [183, false, 20],
    [12, false, 12],
    [0, false, 0],
  ])("shows a duration of %s s to a fan %s as %s s", (duration, fan, shown) => {
    expect(shownDuration(duration, fan)).toBe(shown);
  });
});
