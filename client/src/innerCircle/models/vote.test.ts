import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { isPublishable, shareOf, type Tally, tallyAfterChoice, voteOf } from "./vote";

const kCreated = Timestamp.fromMillis(1_000_000);
const kWhole = { question: "Next single?", options: ["A", "B"], createdAt: kCreated };

describe("voteOf", () => {
  it.each([
    ["no question", { options: ["A", "B"], createdAt: kCreated }],
    ["a question that is no text", { ...kWhole, question: 7 }],
    ["no answer list", { ...kWhole, options: "A,B" }],
    ["no creation time", { question: "Q?", options: ["A", "B"] }],
    ["a creation time that is no timestamp", { ...kWhole, createdAt: "yesterday" }],
  ])("ignores a record with %s", (_, data) => {
    expect(voteOf("v", data)).toBeNull();
  });

  it("reads malformed counters and flags as the empty values", () => {
    const vote = voteOf("v", {
      ...kWhole,
      isActive: "yes",
      totalVotes: "12",
      counts: { "0": 3, "1": "four", two: 9, "-1": 5, "1.5": 2 },
    });
    expect(vote).toMatchObject({ isActive: false, totalVotes: 0, counts: { 0: 3, 1: 0 } });
    expect(Object.keys(vote?.counts ?? {})).toEqual(["0", "1"]);
  });

  it("reads counts that are no map as none", () => {
    expect(voteOf("v", { ...kWhole, counts: [4, 5] })?.counts).toEqual({});
    expect(voteOf("v", { ...kWhole, isActive: true, totalVotes: 2 })).toMatchObject({
      isActive: true,
      totalVotes: 2,
      counts: {},
    });
  });
});

describe("shareOf", () => {
  it.each([
    [1, 4, 25],
    [0, 0, 0],
    [3, 0, 0],
  ])("%s of %s is %s %", (count, total, share) => {
    expect(shareOf(count, total)).toBe(share);
  });
});

describe("tallyAfterChoice", () => {
  const start: Tally = { totalVotes: 3, counts: { 0: 2, 1: 1 } };
  it.each<[string, number | null, number, Tally]>([
    ["a first choice", null, 1, { totalVotes: 4, counts: { 0: 2, 1: 2 } }],
    [
      "a first choice of an uncounted answer",
      null,
      2,
      { totalVotes: 4, counts: { 0: 2, 1: 1, 2: 1 } },
    ],
    ["a change", 0, 1, { totalVotes: 3, counts: { 0: 1, 1: 2 } }],
    ["a change to an uncounted answer", 1, 2, { totalVotes: 3, counts: { 0: 2, 1: 0, 2: 1 } }],
    ["the same answer again", 1, 1, start],
  ])("counts %s", (_, previous, chosen, expected) => {
    expect(tallyAfterChoice(start, previous, chosen)).toEqual(expected);
  });

  it("leaves the tally it was given alone", () => {
    tallyAfterChoice(start, 0, 1);
    expect(start).toEqual({ totalVotes: 3, counts: { 0: 2, 1: 1 } });
  });
});

describe("isPublishable", () => {
  it.each([
    [" ab ", ["A", "B"], false],
    [" abc ", ["A", "B"], true],
    ["abc", ["A", "  "], false],
    ["abc", ["", "A", " ", "B"], true],
  ])("%j with %j: %s", (question, answers, expected) => {
    expect(isPublishable(question, answers)).toBe(expected);
  });
});
