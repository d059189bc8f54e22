import { describe, expect, it } from "vitest";

import { previewFrameCount } from "./createAudioPreview";

describe("previewFrameCount", () => {
  it.each([
    ["a long song: the first 20 seconds", 20, 48000, 48000 * 300, 960000],
    ["a short song: all of it", 20, 44100, 44100 * 7, 308700],
    ["a song of exactly 20 seconds", 20, 44100, 882000, 882000],
    ["another clip length", 5, 8000, 80000, 40000],
    ["a fractional frame count, cut down", 0.5, 44101, 10 ** 6, 22050],
  ])("%s", (_, seconds, rate, length, frames) => {
    expect(previewFrameCount(seconds, rate, length)).toBe(frames);
  });
});
