import { Timestamp } from "@lyravine/sdk";
import { expect, it } from "vitest";

import {
  inCategory,
  kMerchCategories,
  merchRecordOf,
  newestMerchFirst,
  storedOrderLink,
} from "./merch";

it("lists the filter for every item first, then the six categories", () => {
  expect(kMerchCategories).toEqual([
    "All",
    "T-Shirt",
    "Hoodie",
    "Jacket",
    "Cap",
    "Hat",
    "Accessory",
  ]);
});

it.each([
  ["shop.example.com/shirt", "https://shop.example.com/shirt"],
  ["  shop.example.com  ", "https://shop.example.com"],
  ["http://shop.example.com", "http://shop.example.com"],
  [" https://shop.example.com/a?b=1 ", "https://shop.example.com/a?b=1"],
  ["javascript:alert(1)", "https://javascript:alert(1)"],
])("stores the order link %j as %j", (typed, stored) => {
  expect(storedOrderLink(typed)).toBe(stored);
});

const at = (millis: number) => Timestamp.fromMillis(millis);
const items = [
  merchRecordOf("old", { category: "Hoodie", date: at(1000) }),
  merchRecordOf("undated", { category: "T-Shirt" }),
  merchRecordOf("all", { category: "All", date: at(2000) }),
  merchRecordOf("new", { category: "T-Shirt", date: at(3000) }),
];

it.each([
  ["All", ["new", "all", "old", "undated"]],
  ["T-Shirt", ["new", "undated"]],
  ["Hoodie", ["old"]],
  ["Cap", []],
])("shows under %s the items %j, newest first", (category, ids) => {
  expect(inCategory(newestMerchFirst(items), category).map((item) => item.id)).toEqual(ids);
});
