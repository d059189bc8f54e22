import { describe, expect, it } from "vitest";

import { flyOutPose, heldPose, swipeDecision } from "./swipeDecision";

describe("swipeDecision", () => {
  it.each([
    [0, null],
    [149, null],
    [150, null],
    [151, true],
    [-149, null],
    [-150, null],
    [-151, false],
    [999, true],
  ])("a movement of %d px decides %s", (movement, decision) => {
    expect(swipeDecision(movement)).toBe(decision);
  });

  it("turns a held card one degree per 10 px and grows it", () => {
    expect(heldPose(-120)).toEqual({ x: -120, rotate: -12, scale: 1.05 });
  });

  it.each([
    [true, { x: 1000, rotate: 45, scale: 1 }],
    [false, { x: -1000, rotate: -45, scale: 1 }],
  ])("a decision of %s flies the card out", (liked, pose) => {
    expect(flyOutPose(liked)).toEqual(pose);
  });
});
