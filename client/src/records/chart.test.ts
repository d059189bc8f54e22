import { describe, expect, it } from "vitest";

import { artistChartEntryOf, chartEntriesOf } from "./chart";

describe("song chart entries", () => {
  it("keeps valid entries in stored order and skips the malformed ones", () => {
    const stored = [
      { songId: "a", artistId: "ann", score: 9, streams: 5, saves: 2, playlistAdds: 1, shares: 3 },
      { songId: "b", score: 8, previousScore: 4 },
      { songId: "", score: 7 },
      { songId: 12, score: 7 },
      { songId: "c", score: "7" },
      { songId: "d", score: Number.NaN },
      { songId: "e" },
      null,
      "f",
      { songId: "g", score: 0, streams: "many", previousScore: "none" },
    ];
    expect(chartEntriesOf(stored)).toEqual([
      { songId: "a", artistId: "ann", score: 9, streams: 5, saves: 2, playlistAdds: 1, shares: 3 },
      {
        songId: "b",
        artistId: "",
        score: 8,
        streams: 0,
        saves: 0,
        playlistAdds: 0,
        shares: 0,
        previousScore: 4,
      },
      { songId: "g", artistId: "", score: 0, streams: 0, saves: 0, playlistAdds: 0, shares: 0 },
    ]);
  });
});

describe("artist chart entries", () => {
  it.each([
    [{ artistId: "ann", score: 5, streams: 2 }, "ann"],
    [{ artistId: "", score: 5 }, null],
    [{ artistId: 3, score: 5 }, null],
    [{ score: 5 }, null],
    [[], null],
  ])("%j names artist %s", (stored, artist) => {
    expect(artistChartEntryOf(stored)?.artistId ?? null).toBe(artist);
  });

  it("reads missing counts and score as 0", () => {
    expect(artistChartEntryOf({ artistId: "ann" })).toEqual({
      artistId: "ann",
      score: 0,
      streams: 0,
      saves: 0,
      playlistAdds: 0,
      shares: 0,
    });
  });
});
