import { describe, expect, it } from "vitest";

import { internalRouteOf } from "./nextRoute";

describe("the sign-in view's next route", () => {
  it.each([
    ["/inner-circle/nova", "/inner-circle/nova"],
    ["/inner-circle/nova/drops/d1?x=1#top", "/inner-circle/nova/drops/d1?x=1#top"],
    ["/a/../feed", "/feed"],
    [null, null],
    ["", null],
    ["inner-circle/nova", null],
    ["//evil.test/x", null],
    ["/\\evil.test", null],
    ["/\t/evil.test", null],
    ["https://evil.test/", null],
    ["javascript:alert(1)", null],
  ])("%j goes to %j", (next, expected) => {
    expect(internalRouteOf(next)).toBe(expected);
  });
});
