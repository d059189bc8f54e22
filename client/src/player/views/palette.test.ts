import { describe, expect, it } from "vitest";

import { type Rgb, twoColourPalette } from "./palette";

function pixels(...colours: [Rgb, number][]): number[] {
  return colours.flatMap(([[r, g, b], alpha]) => [r, g, b, alpha]);
}

const red: Rgb = [200, 20, 20];
const nearRed: Rgb = [190, 30, 20];
const blue: Rgb = [10, 20, 180];
const white: Rgb = [255, 255, 255];

describe("the two-colour palette", () => {
  it.each([
    [
      "the larger group first",
      pixels([blue, 255], [red, 255], [red, 255], [red, 255]),
      [red, blue],
    ],
    ["the mean of a group", pixels([red, 255], [nearRed, 255], [blue, 255]), [[195, 25, 20], blue]],
    ["a plain picture twice", pixels([blue, 255], [blue, 255]), [blue, blue]],
    [
      "no transparent pixel",
      pixels([white, 0], [white, 0], [white, 0], [blue, 255], [red, 255], [red, 255]),
      [red, blue],
    ],
  ])("gives %s", (_, data, palette) => {
    expect(twoColourPalette(data)).toEqual(palette);
  });

  it("has no palette for a fully transparent picture", () => {
    expect(twoColourPalette(pixels([white, 0], [red, 10]))).toBeNull();
  });
});
