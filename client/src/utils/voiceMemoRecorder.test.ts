import { describe, expect, it } from "vitest";

import { joinBlocks, memoFrameCount, recordVoiceMemo } from "./voiceMemoRecorder";

describe("memoFrameCount", () => {
  it.each([
    [5000, 44100, 220500],
    [5000, 48000, 240000],
    [333, 44100, 14685],
    [0, 48000, 0],
  ])("%i ms at %i Hz is %i frames", (durationMs, sampleRate, frames) => {
    expect(memoFrameCount(durationMs, sampleRate)).toBe(frames);
  });
});

describe("joinBlocks", () => {
  const block = (...samples: number[]): Float32Array => new Float32Array(samples);

  it.each([
    ["blocks that fill the memo exactly", [block(1, 2), block(3, 4)], 4, [1, 2, 3, 4]],
    ["a capture that ran past the stop", [block(1, 2), block(3, 4), block(5)], 3, [1, 2, 3]],
    ["a capture that lagged behind", [block(1), block(2)], 4, [1, 2, 0, 0]],
    ["no capture at all", [], 2, [0, 0]],
  ])("keeps exactly the memo's frames for %s", (_, blocks, frames, expected) => {
    expect(Array.from(joinBlocks(blocks, frames))).toEqual(expected);
  });
});

describe("recordVoiceMemo", () => {
  it("rejects an aborted recording with an AbortError before asking for the microphone", async () => {
    const controller = new AbortController();
    controller.abort();
    let started = false;
    const recording = recordVoiceMemo(5000, {
      signal: controller.signal,
      onStart: () => {
        started = true;
      },
    });
    // This test environment has no microphone: asking for it would fail with a TypeError.
    const error: unknown = await recording.catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(DOMException);
    expect(error).toMatchObject({ name: "AbortError" });
    expect(started).toBe(false);
  });
});
