import { describe, expect, it, vi } from "vitest";

import { kCleanPicture, pictureFile } from "../../test/pictures";

import { analyzeImageWithVisionAPI, kRejectionText, verdictOf } from "./moderation";

function answerOf(safeSearch: Record<string, string> | undefined, labels: string[] = []): unknown {
  return {
    responses: [
      {
        ...(safeSearch && { safeSearchAnnotation: safeSearch }),
        labelAnnotations: labels.map((description) => ({ description })),
      },
    ],
  };
}

const kCalm = { adult: "VERY_UNLIKELY", violence: "VERY_UNLIKELY" };

describe("verdictOf", () => {
  it.each([
    ["adult LIKELY and violence POSSIBLE", answerOf({ adult: "LIKELY", violence: "POSSIBLE" })],
    ["a label that only contains a blocked word", answerOf(kCalm, ["Kitchen knife"])],
    ["a plural of a blocked label", answerOf(kCalm, ["Guns"])],
    ["categories that are not consulted", answerOf({ ...kCalm, racy: "VERY_LIKELY" })],
  ])("passes %s", (_, answer) => {
    expect(verdictOf(answer)).toBe(true);
  });

  it.each([
    ["adult VERY_LIKELY", answerOf({ adult: "VERY_LIKELY", violence: "UNLIKELY" })],
    ["violence LIKELY", answerOf({ adult: "UNLIKELY", violence: "LIKELY" })],
    ["violence VERY_LIKELY", answerOf({ adult: "UNLIKELY", violence: "VERY_LIKELY" })],
    ["a capitalised blocked label", answerOf(kCalm, ["Tableware", "Knife"])],
    ["an upper-case blocked label", answerOf(kCalm, ["FIREARM"])],
  ])("rejects %s", (_, answer) => {
    expect(() => verdictOf(answer)).toThrow(kRejectionText);
  });

  it.each([
    ["the service's error", { error: { message: "API key not valid." } }, "API key not valid."],
    [
      "the picture's own error",
      { responses: [{ error: { message: "Bad image data." } }] },
      "Bad image data.",
    ],
  ])("fails with %s", (_, answer, text) => {
    expect(() => verdictOf(answer)).toThrow(text);
  });

  it.each([
    ["no answer", null],
    ["no responses", {}],
    ["an empty error", { error: {} }],
    ["no safe-search result", answerOf(undefined, ["Cat"])],
  ])("fails closed on %s", (_, answer) => {
    expect(() => verdictOf(answer)).toThrow(Error);
  });
});

describe("analyzeImageWithVisionAPI", () => {
  it("fails closed when the service cannot be reached", async () => {
    const fetch = vi.spyOn(globalThis, "fetch").mockRejectedValueOnce(new TypeError("offline"));
    await expect(analyzeImageWithVisionAPI(pictureFile(kCleanPicture))).rejects.toThrow(
      "Die Bildprüfung ist fehlgeschlagen.",
    );
    fetch.mockRestore();
  });
});
