import { describe, expect, it } from "vitest";

import { voiceExtensionOf } from "./voiceExtension";

describe("voiceExtensionOf", () => {
  it.each([
    ["memo.m4a", "m4a"],
    ["take.2.final.WAV", "WAV"],
    ["memo", "memo"],
    [".ogg", "ogg"],
    ["", "m4a"],
    [null, "m4a"],
    [undefined, "m4a"],
  ])("%j is stored as %j", (name, extension) => {
    expect(voiceExtensionOf(name)).toBe(extension);
  });
});
