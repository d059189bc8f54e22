import { describe, expect, it } from "vitest";

import { fitsSearch } from "./matchSearch";

const kMatch = { name: "Mara Lind", artistName: "DJ Kobalt", genres: ["Hip-Hop", "Soul"] };

describe("fitsSearch", () => {
  it.each([
    ["", true],
    ["   ", true],
    ["mara", true],
    ["LIND", true],
    ["kobalt", true],
    ["hip-h", true],
    ["jazz", false],
    ["jazz soul", true],
    ["  jazz   rock  ", false],
    ["ara obal", true],
    ["mara lind", true],
    ["maralind", false],
  ])("%j fits: %s", (text, fits) => {
    expect(fitsSearch(kMatch, text)).toBe(fits);
  });
});
