import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { ageOf, type ProfileFormInput, profileRecordOf } from "./communityProfile";

describe("ageOf", () => {
  const now = new Date(2026, 0, 2);
  it.each([
    ["a timestamp late in its year", Timestamp.fromDate(new Date(2000, 11, 31)), 26],
    ["a timestamp early in its year", Timestamp.fromDate(new Date(2000, 0, 1)), 26],
    ["the form's ISO text", "1999-12-31", 27],
    ["ISO text from this year", "2026-06-01", 0],
    ["empty text", "", null],
    ["garbage text", "next tuesday", null],
    ["a day that does not exist", "2001-02-30", null],
    ["a European date", "31.12.1999", null],
    ["a number", 1999, null],
    ["nothing", undefined, null],
  ])("%s", (_, birthdate, age) => {
    expect(ageOf(birthdate, now)).toBe(age);
  });
});

describe("profileRecordOf", () => {
  const form: ProfileFormInput = {
    uid: "u1",
    category: "writers",
    name: "",
    birthdate: "",
    location: "Köln",
    genres: "",
    credits: " Nova - Skyline ,Theo B",
    manages: "Ignored",
    languages: ["French", "German"],
  };

  it("keeps only the category's extra fields, split and trimmed", () => {
    expect(profileRecordOf(form, null)).toEqual({
      uid: "u1",
      communityRole: "writers",
      name: "",
      birthdate: "",
      location: "Köln",
      genres: [""],
      credits: ["Nova - Skyline", "Theo B"],
      languages: ["German", "French"],
    });
  });

  it.each([
    ["singers", ["languages"]],
    ["producers", ["credits"]],
    ["managers", ["manages"]],
    ["instrumentalists", []],
  ])("%s carry %j", (category, extra) => {
    const record = profileRecordOf({ ...form, category }, "https://pics.test/u1.jpg");
    const fields = Object.keys(record).filter((key) =>
      ["credits", "languages", "manages"].includes(key),
    );
    expect(fields).toEqual(extra);
    expect(record.profileImageURL).toBe("https://pics.test/u1.jpg");
  });
});
