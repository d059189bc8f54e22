import { describe, expect, it } from "vitest";

import { encodeWav, pcm16Of } from "./wavEncoder";

function text(view: DataView, offset: number): string {
  return String.fromCharCode(...new Uint8Array(view.buffer, offset, 4));
}

describe("encodeWav", () => {
  it.each([
    ["mono", [new Float32Array([0, 0.5, -0.5])], 44100, 1],
    ["stereo", [new Float32Array([0, 1, 0]), new Float32Array([0, -1, 0])], 48000, 2],
  ])("writes the little-endian header of %s audio", (_, channels, rate, count) => {
    const frames = 3;
    const view = new DataView(encodeWav(channels, rate));
    expect(view.byteLength).toBe(44 + frames * count * 2);
    expect(text(view, 0)).toBe("RIFF");
    expect(view.getUint32(4, true)).toBe(view.byteLength - 8);
    expect(text(view, 8)).toBe("WAVE");
    expect(text(view, 12)).toBe("fmt ");
    expect(view.getUint32(16, true)).toBe(16);
    expect(view.getUint16(20, true)).toBe(1);
    expect(view.getUint16(22, true)).toBe(count);
    expect(view.getUint32(24, true)).toBe(rate);
    expect(view.getUint32(28, true)).toBe(rate * count * 2);
    expect(view.getUint16(32, true)).toBe(count * 2);
    expect(view.getUint16(34, true)).toBe(16);
    expect(text(view, 36)).toBe("data");
    expect(view.getUint32(40, true)).toBe(frames * count * 2);
  });

  it("interleaves the channels frame by frame", () => {
    const left = new Float32Array([1, 0.5]);
    const right = new Float32Array([-1, -0.5]);
    const view = new DataView(encodeWav([left, right], 8000));
    const samples = [0, 1, 2, 3].map((i) => view.getInt16(44 + i * 2, true));
    expect(samples).toEqual([32767, -32767, 16383, -16383]);
  });

  it("makes a header alone for a clip without frames", () => {
    const view = new DataView(encodeWav([new Float32Array(0)], 44100));
    expect(view.byteLength).toBe(44);
    expect(view.getUint32(40, true)).toBe(0);
  });
});

describe("pcm16Of", () => {
  it.each([
    [-1, -32767],
    [1, 32767],
    [0, 0],
    [-1.5, -32767],
    [2, 32767],
    [0.5, 16383],
    [-0.5, -16383],
    [0.00002, 0],
    [-0.00002, 0],
    [NaN, 0],
  ])("stores %f as %i", (sample, stored) => {
    expect(pcm16Of(sample)).toBe(stored);
  });
});
