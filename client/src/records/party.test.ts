import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import {
  latestStartFirst,
  mergePartyIds,
  partiesOfGenres,
  type Party,
  partyOf,
  upcomingFirst,
} from "./party";

const kNow = 1_800_000_000_000;

function party(id: string, fields: Record<string, unknown> = {}): Party {
  return partyOf(id, fields);
}

function startingAt(id: string, millis: number): Party {
  return party(id, { partyDate: Timestamp.fromMillis(millis) });
}

function ids(parties: readonly Party[]): string[] {
  return parties.map((entry) => entry.id);
}

describe("partyOf", () => {
  it("reads missing or mistyped fields as their empty values", () => {
    const read = party("p1", { price: "5", participantCount: null, voice: "none", trackIds: 3 });
    expect(read).toMatchObject({
      id: "p1",
      title: "",
      price: 0,
      participantCount: 0,
      partyDate: null,
      trackIds: [],
      voice: { provider: "", token: "" },
    });
  });
});

describe("mergePartyIds", () => {
  it.each([
    [[], [], []],
    [["a", "b"], [], ["a", "b"]],
    [["a"], ["c", "a", "b"], ["a", "c", "b"]],
    [
      ["b", "a"],
      ["a", "b"],
      ["b", "a"],
    ],
  ])("tickets %j then participations %j give %j", (tickets, participations, merged) => {
    expect(mergePartyIds(tickets, participations)).toEqual(merged);
  });
});

describe("upcomingFirst", () => {
  it("puts parties starting now or later (or never dated) first, each group in order", () => {
    const parties = [
      startingAt("past-1", kNow - 1),
      startingAt("soon", kNow + 60_000),
      party("undated"),
      startingAt("long-ago", kNow - 86_400_000),
      startingAt("now", kNow),
    ];
    expect(ids(upcomingFirst(parties, kNow))).toEqual([
      "soon",
      "undated",
      "now",
      "past-1",
      "long-ago",
    ]);
  });
});

describe("latestStartFirst", () => {
  it("sorts the latest start first and an undated party last", () => {
    const parties = [
      startingAt("early", kNow),
      party("undated"),
      startingAt("late", kNow + 3_600_000),
      startingAt("middle", kNow + 60_000),
    ];
    expect(ids(latestStartFirst(parties))).toEqual(["late", "middle", "early", "undated"]);
  });
});

describe("partiesOfGenres", () => {
  const parties = [
    party("pop", { genre: "Pop" }),
    party("rnb", { genre: "r&b" }),
    party("hiphop", { genre: "HIP-HOP" }),
    party("none"),
  ];

  it.each([
    [[], ["pop", "rnb", "hiphop", "none"]],
    [["Pop"], ["pop"]],
    [
      ["R&B", "Hip-Hop"],
      ["rnb", "hiphop"],
    ],
    [["Jazz"], []],
  ])("with %j selected shows %j", (selected, shown) => {
    expect(ids(partiesOfGenres(parties, selected))).toEqual(shown);
  });
});
