import { describe, expect, it } from "vitest";

import { type Beat, beatOf, mergeGenreLists, searchBeats, splitTags, tagLabel } from "./beat";

function beat(id: string, fields: Partial<Beat> = {}): Beat {
  return { ...beatOf(id, {}), ...fields };
}

describe("tags", () => {
  it.each([
    ["", []],
    ["trap", ["trap"]],
    ["#trap #dark", ["#trap", "#dark"]],
    ["trap  dark", ["trap", "", "dark"]],
    [" trap", ["", "trap"]],
    ["trap ", ["trap", ""]],
    ["Trap\tDark", ["Trap\tDark"]],
  ])("%j splits into %j", (text, tags) => {
    expect(splitTags(text)).toEqual(tags);
  });

  it.each([
    ["trap", "#trap"],
    ["#trap", "#trap"],
    ["##trap", "##trap"],
    ["", "#"],
  ])("%j is shown as %j", (tag, label) => {
    expect(tagLabel(tag)).toBe(label);
  });
});

describe("the merge of every genre", () => {
  const pop = beat("a", { title: "pop copy" });
  const rock = beat("a", { title: "rock copy" });
  it.each([
    ["no genres", [], []],
    ["empty genres", [[], []], []],
    ["one beat in two genres: first place, last copy", [[pop], [beat("b"), rock]], ["a", "b"]],
    [
      "order of reading",
      [
        [beat("c"), beat("a")],
        [beat("b"), beat("c")],
      ],
      ["c", "a", "b"],
    ],
  ])("%s", (_, lists: Beat[][], ids: string[]) => {
    expect(mergeGenreLists(lists).map((entry) => entry.id)).toEqual(ids);
  });

  it("keeps the copy read last", () => {
    expect(mergeGenreLists([[pop], [rock]])).toEqual([rock]);
  });
});

describe("the search", () => {
  const beats = [
    beat("1", { title: "Night Drive", producer: "Theo B", tags: ["#Trap"] }),
    beat("2", { title: "Sunrise", producer: "Nova", tags: ["lofi", ""] }),
    beat("3", { title: "Low", producer: "Mia", tags: [] }),
  ];
  it.each([
    ["", ["1", "2", "3"]],
    ["   ", ["1", "2", "3"]],
    ["NIGHT", ["1"]],
    ["theo", ["1"]],
    ["#trap", ["1"]],
    ["trap", ["1"]],
    ["lofi low", ["2", "3"]],
    ["o", ["1", "2", "3"]],
    ["zzz", []],
  ])("%j finds %j", (text, ids) => {
    expect(searchBeats(beats, text).map((entry) => entry.id)).toEqual(ids);
  });
});
