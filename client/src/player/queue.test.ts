import { describe, expect, it } from "vitest";

import { effectiveQueue, nextIndex, positionOf, previousIndex } from "./queue";
import type { PlayerItem } from "./types";

function item(id: string): PlayerItem {
  return { id, title: id, artist: "", artistID: "", songURL: "", previewURL: "", coverURL: "" };
}

const a = item("a");
const b = item("b");
const c = item("c");

describe("queue", () => {
  it.each([
    ["the played item's index", b, [a, b, c], 1],
    ["the first of two equal ids", a, [a, b, a], 0],
    ["−1 when the queue lacks the item", c, [a, b], -1],
    ["0 for an empty queue, which holds only the played item", a, [], 0],
  ])("finds %s", (_, played, queue, position) => {
    expect(positionOf(played, effectiveQueue(played, queue))).toBe(position);
  });

  it.each([
    // position, length, next, previous
    [0, 3, 1, null],
    [1, 3, 2, 0],
    [2, 3, null, 1],
    [-1, 3, 0, null],
    [0, 1, null, null],
  ])("from %i of %i skips next to %s and back to %s", (position, length, next, previous) => {
    expect(nextIndex(position, length)).toBe(next);
    expect(previousIndex(position)).toBe(previous);
  });
});
