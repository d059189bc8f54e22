import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { checkDropForm, dropOf, dropPictures, orderAddressOf, steppedPicture } from "./drop";

describe("reading a drop", () => {
  it("gives missing or malformed fields their defaults", () => {
    expect(
      dropOf("d1", { title: 3, imageURLs: "a.jpg", price: "12", isActive: "no", date: "today" }),
    ).toEqual({
      id: "d1",
      title: "",
      description: "",
      imageURLs: [],
      price: 0,
      orderLink: "",
      date: null,
      isActive: true,
      ownerUID: "",
    });
    expect(dropOf("d2", { price: Number.NaN }).price).toBe(0);
  });

  it("keeps well-formed fields", () => {
    const date = Timestamp.fromMillis(1_700_000_000_000);
    expect(
      dropOf("d3", {
        title: "Vinyl",
        description: "Signed",
        imageURLs: ["a", 4, "b"],
        price: 25,
        orderLink: "https://shop.test/vinyl",
        date,
        isActive: false,
        ownerUID: "nova",
      }),
    ).toEqual({
      id: "d3",
      title: "Vinyl",
      description: "Signed",
      imageURLs: ["a", "b"],
      price: 25,
      orderLink: "https://shop.test/vinyl",
      date,
      isActive: false,
      ownerUID: "nova",
    });
  });
});

describe("checking the upload form", () => {
  it.each([
    ["0", "", { ok: true, price: 0, orderLink: "" }],
    ["", "  ", { ok: true, price: 0, orderLink: "" }],
    [" 12.5 ", "https://shop.test/x", { ok: true, price: 12.5, orderLink: "https://shop.test/x" }],
    ["3", "shop.test/cap", { ok: true, price: 3, orderLink: "https://shop.test/cap" }],
    ["3", "HTTP://shop.test", { ok: true, price: 3, orderLink: "http://shop.test/" }],
  ])("accepts price %j and link %j", (price, orderLink, expected) => {
    expect(checkDropForm({ price, orderLink })).toEqual(expected);
  });

  it.each([
    ["abc", ""],
    ["-1", ""],
    ["Infinity", ""],
    ["1e400", ""],
    ["NaN", ""],
    ["5", "javascript:alert(1)"],
    ["5", "data:text/html,hi"],
    ["5", "mailto:a@b.test"],
    ["5", "https://"],
  ])("refuses price %j with link %j", (price, orderLink) => {
    expect(checkDropForm({ price, orderLink }).ok).toBe(false);
  });
});

describe("drop pictures", () => {
  it("keeps the first four of a larger choice, in order", () => {
    expect(dropPictures(["1", "2", "3", "4", "5", "6"])).toEqual(["1", "2", "3", "4"]);
    expect(dropPictures(["1"])).toEqual(["1"]);
  });

  it.each([
    [0, -1, 3, 0],
    [0, 1, 3, 1],
    [2, 1, 3, 2],
    [2, -1, 3, 1],
    [0, 1, 1, 0],
  ] as const)("from %i by %i of %i shows %i", (index, by, count, expected) => {
    expect(steppedPicture(index, by, count)).toBe(expected);
  });

  it.each([
    ["https://shop.test/x", "https://shop.test/x"],
    ["http://shop.test", "http://shop.test/"],
    ["shop.test", null],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["", null],
  ])("orders from %j at %j", (link, expected) => {
    expect(orderAddressOf(link)).toBe(expected);
  });
});
