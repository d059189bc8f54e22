import { describe, expect, it } from "vitest";

import { nextPosition, previousPosition, progressOf } from "./beatsQueue";

describe("the beats player's positions", () => {
  it.each([
    [null, 3, 0, 2],
    [0, 3, 1, 2],
    [1, 3, 2, 0],
    [2, 3, 0, 1],
    [0, 1, 0, 0],
    [null, 0, null, null],
  ])("from %s of %s: next %s, previous %s", (current, length, next, previous) => {
    expect(nextPosition(current, length)).toBe(next);
    expect(previousPosition(current, length)).toBe(previous);
  });

  it.each([
    [30, 120, 0.25],
    [0, 120, 0],
    [5, Number.NaN, 0],
    [5, Number.POSITIVE_INFINITY, 0],
    [5, 0, 0],
  ])("%s s of %s s is progress %s", (time, duration, progress) => {
    expect(progressOf(time, duration)).toBe(progress);
  });
});
