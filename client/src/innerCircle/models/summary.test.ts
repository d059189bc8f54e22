import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { summaryFeatures, summaryOf } from "./summary";

const kNow = 1_800_000_000_000;
const at = (offset: number) => Timestamp.fromMillis(kNow + offset);

function heldAt(fields: Record<string, unknown>): string[] {
  return summaryFeatures(summaryOf(fields), kNow)
    .filter(({ held }) => held)
    .map(({ feature }) => feature);
}

describe("the profile card's feature lines", () => {
  it.each([
    [{}, []],
    [{ hasDrops: true, hasDiary: "yes" }, ["Premium Drops"]],
    [{ hasDiary: true, hasExclusiveSongs: true }, ["Studio Diaries", "Exclusive Songs"]],
    [{ earlyAccessOpensAt: at(-1), earlyAccessClosesAt: at(1) }, ["Early Releases"]],
    [{ earlyAccessOpensAt: at(1), earlyAccessClosesAt: at(2) }, []],
    [{ earlyAccessOpensAt: at(-2), earlyAccessClosesAt: at(0) }, []],
    [{ earlyAccessOpensAt: at(-2), earlyAccessClosesAt: null }, []],
  ])("%j holds %j", (fields, held) => {
    expect(heldAt(fields)).toEqual(held);
  });
});
