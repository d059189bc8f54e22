import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import type { SongItem } from "../../records/song";

import { earlyAccessSongAt } from "./earlyAccess";

const kOpenedAt = 1_800_000_000_000;
const kHour = 3_600_000;

function song(id: string, opens: number | null, releases: number | null, flag = true): SongItem {
  const item = { id, title: id, isEarlyAccess: flag } as SongItem;
  if (opens !== null) item.earlyAccessDate = Timestamp.fromMillis(kOpenedAt + opens);
  if (releases !== null) item.finalReleaseDate = Timestamp.fromMillis(kOpenedAt + releases);
  return item;
}

describe("the early-access song at the opening moment", () => {
  it.each([
    ["none", [], null],
    ["an open window", [song("a", -kHour, kHour)], "a"],
    ["a window opening exactly then", [song("a", 0, kHour)], "a"],
    ["a release exactly then", [song("a", -kHour, 0)], null],
    ["a window not yet open", [song("a", kHour, 2 * kHour)], null],
    ["a song not flagged", [song("a", -kHour, kHour, false)], null],
    ["a song without dates", [song("a", null, kHour), song("b", -kHour, null)], null],
    [
      "the earliest opened of two",
      [song("late", -kHour, kHour), song("early", -2 * kHour, kHour)],
      "early",
    ],
  ])("%s", (_, songs, expected) => {
    expect(earlyAccessSongAt(songs, kOpenedAt)?.id ?? null).toBe(expected);
  });
});
