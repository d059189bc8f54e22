import { describe, expect, it } from "vitest";

import { Downsampler, floatToPcm16, Framer, pcm16Bytes, pcm16FromBytes, pcm16ToFloat } from "./pcm";

describe("samples", () => {
  it("clip to 16 bits and come back within one step", () => {
    const samples = Float32Array.from([-2, -1, -0.5, 0, 0.5, 1, 2]);
    const pcm = floatToPcm16(samples);
    expect([...pcm]).toEqual([-32768, -32768, -16384, 0, 16384, 32767, 32767]);
    const back = pcm16ToFloat(pcm);
    expect(back[2]).toBe(-0.5);
  });

  it("travel as little-endian bytes", () => {
    const bytes = pcm16Bytes(Int16Array.from([1, -2, 0x1234]));
    expect([...bytes]).toEqual([0x01, 0x00, 0xfe, 0xff, 0x34, 0x12]);
    expect([...pcm16FromBytes(new DataView(bytes.buffer))]).toEqual([1, -2, 0x1234]);
  });
});

describe("the downsampler", () => {
  it.each([
    { from: 48000, blocks: [128, 128, 128, 128, 128, 128] },
    { from: 44100, blocks: [128, 333, 1, 441] },
    { from: 16000, blocks: [50, 70] },
  ])(
    "turns $from Hz in blocks $blocks into 16 kHz without losing samples at the seams",
    ({ from, blocks }) => {
      const downsampler = new Downsampler(from, 16000);
      const total = blocks.reduce((sum, length) => sum + length, 0);
      const output = blocks.flatMap((length) => [
        ...downsampler.push(new Float32Array(length).fill(0.25)),
      ]);
      expect(output.length).toBe(Math.floor((total * 16000) / from));
      for (const sample of output) expect(sample).toBeCloseTo(0.25, 6);
    },
  );

  it("averages what each output sample spans", () => {
    const output = new Downsampler(48000, 16000).push(Float32Array.from([0, 0.3, 0.6, 1, 1, 1]));
    expect([...output].map((sample) => Number(sample.toFixed(6)))).toEqual([0.3, 1]);
  });
});

it("cuts a stream into whole frames, keeping the rest for the next block", () => {
  const framer = new Framer(4);
  expect(framer.push(Int16Array.from([1, 2, 3]))).toEqual([]);
  expect(framer.push(Int16Array.from([4, 5, 6, 7, 8, 9]))).toEqual([
    Int16Array.from([1, 2, 3, 4]),
    Int16Array.from([5, 6, 7, 8]),
  ]);
  expect(framer.push(Int16Array.from([10, 11, 12]))).toEqual([Int16Array.from([9, 10, 11, 12])]);
});
