import { describe, expect, it } from "vitest";

import { artistPath } from "./navigateToArtist";

describe("artistPath", () => {
  it.each([
    ["artist-1", null, "/user/artist-1"],
    ["artist-1", "artist-1", "/profile"],
    ["artist-1", "listener-2", "/user/artist-1"],
  ])("artist %s seen by %s", (artistID, signedInUid, path) => {
    expect(artistPath(artistID, signedInUid)).toBe(path);
  });
});
