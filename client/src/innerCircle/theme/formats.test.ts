import { describe, expect, it } from "vitest";

import { backgroundCss, backgroundKeyOf } from "./backgrounds";
import { euroAmount, mediumDate } from "./formats";

describe("Inner Circle formats", () => {
  it.each([
    [12, "en-US", "€12"],
    [12.6, "en-US", "€13"],
    [0, "de-DE", "0 €"],
    [null, "en-US", "€0"],
    [Number.NaN, "en-US", "€0"],
    // A locale the platform refuses falls back to the plain form.
    [7.4, "not a locale!", "€7"],
  ])("%s in %s reads %s", (amount, locale, expected) => {
    expect(euroAmount(amount, locale).replace(/\u00a0/g, " ")).toBe(expected);
  });

  it("writes medium dates and nothing for a missing or broken one", () => {
    expect(mediumDate(new Date(Date.UTC(2026, 11, 16, 12)), "en-US")).toBe("Dec 16, 2026");
    expect(mediumDate(null)).toBe("");
    expect(mediumDate(new Date(Number.NaN))).toBe("");
    expect(mediumDate(new Date(0), "not a locale!")).toBe("");
  });

  it("takes the default theme for a missing or unknown key", () => {
    expect(backgroundKeyOf("gold")).toBe("gold");
    expect(backgroundKeyOf("sepia")).toBe("default");
    expect(backgroundKeyOf(undefined)).toBe("default");
    expect(backgroundKeyOf("toString")).toBe("default");
    expect(backgroundCss(undefined)).toContain("rgba(212,5,55,0.22)");
    expect(backgroundCss("midnight")).toContain("at 15% 0%");
  });
});
