import { describe, expect, it } from "vitest";

import { kDefaultHubConfig, nextHubConfig } from "./hubConfig";

describe("the hub configuration as shown", () => {
  it("shows the default accent and background without a record", () => {
    expect(nextHubConfig(kDefaultHubConfig, undefined)).toEqual({
      accentColorHex: "#D40537",
      headerImageURL: "",
      backgroundColor: "default",
    });
  });

  it("takes only present, non-empty texts and keeps a value whose field is removed later", () => {
    const stored = {
      accentColorHex: "#00FF00",
      headerImageURL: "https://pictures.test/header.jpg",
      backgroundColor: "gold",
    };
    const shown = nextHubConfig(kDefaultHubConfig, stored);
    expect(shown).toEqual(stored);
    expect(nextHubConfig(shown, {})).toEqual(stored);
    expect(nextHubConfig(shown, undefined)).toEqual(stored);
    expect(
      nextHubConfig(shown, { accentColorHex: "", headerImageURL: 7, backgroundColor: null }),
    ).toEqual(stored);
    expect(nextHubConfig(shown, { backgroundColor: "midnight" })).toEqual({
      ...stored,
      backgroundColor: "midnight",
    });
  });
});
