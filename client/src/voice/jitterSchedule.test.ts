import { expect, it } from "vitest";

import { JitterSchedule } from "./jitterSchedule";

const kFrame = 0.02;

// Each case: arrival times of 20 ms frames of one speaker → when each plays (null: dropped).
it.each([
  {
    name: "frames laid end to end after the delay, however unevenly they arrive",
    arrivals: [1.0, 1.005, 1.05, 1.051, 1.07],
    starts: [1.08, 1.1, 1.12, 1.14, 1.16],
  },
  {
    name: "a line that ran dry starts again with the delay",
    arrivals: [1.0, 1.02, 2.0, 2.02],
    starts: [1.08, 1.1, 2.08, 2.1],
  },
  {
    name: "a burst after a stall drops what lies beyond the largest delay",
    arrivals: [1.0, ...Array<number>(14).fill(1.01)],
    starts: [1.08, 1.1, 1.12, 1.14, 1.16, 1.18, 1.2, 1.22, 1.24, 1.26, 1.28, 1.3, null, null, null],
  },
])("$name", ({ arrivals, starts }) => {
  const schedule = new JitterSchedule(0.08, 0.3);
  const placed = arrivals.map((now) => schedule.place(kFrame, now));
  expect(placed.map((start) => (start === null ? null : Number(start.toFixed(6))))).toEqual(starts);
});
