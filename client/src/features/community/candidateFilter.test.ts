import { describe, expect, it } from "vitest";

import { type CommunityProfile, communityProfileOf } from "../../records/communityProfile";

import { filterCandidates, genreFilterOf } from "./candidateFilter";

function candidate(uid: string, fields: Record<string, unknown>): CommunityProfile {
  return communityProfileOf(uid, fields);
}

const kPeople = [
  candidate("rap", { genres: ["Rap"] }),
  candidate("padded", { genres: ["  rAp  "] }),
  candidate("trap", { genres: ["Trap"] }),
  candidate("rap-pop", { genres: ["Rap Pop"] }),
  candidate("pop", { genres: ["Indie", "Pop"], languages: ["German", "english"] }),
  candidate("bare", {}),
  candidate("german", { genres: ["Rap"], languages: ["GERMAN"] }),
  candidate("empty-lists", { genres: [], languages: [] }),
];

describe("filterCandidates", () => {
  it.each([
    ["no filters keep everyone", [], [], kPeople.map((person) => person.uid)],
    ["rap is a whole genre, any case and padding", ["rap"], [], ["rap", "padded", "german"]],
    ["any of several genres", ["pop", "trap"], [], ["trap", "pop"]],
    ["languages ignore case", [], ["german"], ["pop", "german"]],
    ["a language listed in lower case", [], ["english"], ["pop"]],
    ["both filters must pass", ["rap"], ["german"], ["german"]],
    ["no one with an unknown genre", ["jazz"], [], []],
  ])("%s", (_, genres, languages, kept) => {
    expect(filterCandidates(kPeople, { genres, languages }).map((person) => person.uid)).toEqual(
      kept,
    );
  });
});

describe("genreFilterOf", () => {
  it.each([
    ["", []],
    ["Pop", ["pop"]],
    [" Pop ,  RAP,, ,Hip Hop ", ["pop", "rap", "hip hop"]],
  ])("reads %j", (text, filter) => {
    expect(genreFilterOf(text)).toEqual(filter);
  });
});
