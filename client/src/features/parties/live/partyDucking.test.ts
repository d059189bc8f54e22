import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { gainOfDb, kDuckedDb, PartyDucking, rampedDb } from "./partyDucking";

describe("the party music's dip while someone speaks", () => {
  it.each([
    ["halfway down after half the attack", 0, kDuckedDb, 75, -6],
    ["never below the dip", -10, kDuckedDb, 1000, kDuckedDb],
    ["back up more slowly", kDuckedDb, 0, 300, -6],
    ["never above full loudness", -1, 0, 1000, 0],
  ])("ramps %s", (_name, fromDb, targetDb, elapsedMs, expectedDb) => {
    expect(rampedDb(fromDb, targetDb, elapsedMs)).toBeCloseTo(expectedDb, 6);
  });

  describe("driven by volume reports", () => {
    let volumes: number[];
    let ducking: PartyDucking;

    beforeEach(() => {
      vi.useFakeTimers({
        toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "performance"],
      });
      volumes = [];
      ducking = new PartyDucking((volume) => volumes.push(volume));
    });

    afterEach(() => {
      ducking.dispose();
      vi.useRealTimers();
    });

    it("dips by 12 dB in small steps and comes back after the last speaker", () => {
      ducking.report(true);
      vi.advanceTimersByTime(200);
      expect(volumes.at(-1)).toBeCloseTo(gainOfDb(kDuckedDb), 6);
      expect(volumes.length).toBeGreaterThan(4);
      const steps = volumes.slice(1).map((volume, index) => (volumes[index] ?? 1) - volume);
      expect(Math.max(...steps)).toBeLessThan(0.25);

      ducking.report(false);
      vi.advanceTimersByTime(300);
      expect(volumes.at(-1)).toBeGreaterThan(gainOfDb(kDuckedDb));
      expect(volumes.at(-1)).toBeLessThan(1);
      vi.advanceTimersByTime(400);
      expect(volumes.at(-1)).toBe(1);
    });

    it("comes back when the reports stop without a last one", () => {
      ducking.report(true);
      vi.advanceTimersByTime(900);
      ducking.report(true);
      vi.advanceTimersByTime(900);
      expect(volumes.at(-1)).toBeCloseTo(gainOfDb(kDuckedDb), 6);
      vi.advanceTimersByTime(800);
      expect(volumes.at(-1)).toBe(1);
    });
  });
});
