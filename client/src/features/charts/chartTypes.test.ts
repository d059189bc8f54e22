import { describe, expect, it } from "vitest";

import { chartGradientClass, chartTitle, compareChartTypes, weekLabel } from "./chartTypes";

describe("chart titles", () => {
  it.each([
    ["GLOBAL", "Global Charts"],
    ["trending", "Trending"],
    ["HOTTEST", "Hottest"],
    ["EU", "Europe"],
    ["NA", "North America"],
    ["ASIA", "Asia"],
    // Continents, although SA and AF are also country codes.
    ["SA", "South America"],
    ["AF", "Africa"],
    ["OC", "Oceania"],
    ["DE", "Germany"],
    ["gb", "United Kingdom"],
    ["US", "United States"],
    ["XX", "XX"],
    ["GENRE_POP", "GENRE_POP"],
    ["latam", "LATAM"],
  ])("%s is titled %s", (type, title) => {
    expect(chartTitle(type)).toBe(title);
  });
});

describe("card order", () => {
  it("puts unlisted types first by their code, then the fixed order, whatever the case", () => {
    const types = [
      "OC",
      "ASIA",
      "FR",
      "global",
      "AF",
      "NA",
      "DE",
      "SA",
      "EU",
      "HOTTEST",
      "TRENDING",
    ];
    expect([...types].sort(compareChartTypes)).toEqual([
      "DE",
      "FR",
      "global",
      "TRENDING",
      "HOTTEST",
      "EU",
      "NA",
      "SA",
      "ASIA",
      "AF",
      "OC",
    ]);
  });
});

describe("card colours", () => {
  it.each([
    ["global", "chart-gradient-global"],
    ["TRENDING", "chart-gradient-trending"],
    ["HOTTEST", "chart-gradient-hottest"],
    ["EU", "chart-gradient-eu"],
    ["NA", "chart-gradient-other"],
    ["DE", "chart-gradient-other"],
  ])("%s has %s", (type, gradient) => {
    expect(chartGradientClass(type)).toBe(gradient);
  });
});

describe("week label", () => {
  it.each([
    ["2026-W51", "Week 51 · 2026"],
    ["2027-W01", "Week 01 · 2027"],
    ["2026-W5", "Week 05 · 2026"],
    ["2026-51", "2026-51"],
  ])("%s reads %s", (week, label) => {
    expect(weekLabel(week)).toBe(label);
  });
});
