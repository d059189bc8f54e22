import { expect, it } from "vitest";

import { toWebAddress } from "./webAddress";

it.each([
  ["https://shop.example.com/item", "https://shop.example.com/item"],
  ["  http://shop.example.com  ", "http://shop.example.com/"],
  ["shop.example.com/t-shirt", "https://shop.example.com/t-shirt"],
  ["paypal.me/theo", "https://paypal.me/theo"],
  ["shop.example.com:8080/x", "https://shop.example.com:8080/x"],
  ["HTTPS://Shop.Example.com", "https://shop.example.com/"],
])("opens %j as %s", (typed, url) => {
  expect(toWebAddress(typed)).toEqual({ ok: true, url });
});

it.each([
  "",
  "   ",
  "javascript:alert(1)",
  "JavaScript:alert(1)",
  "data:text/html,<script>alert(1)</script>",
  "mailto:theo@example.com",
  "ftp://files.example.com",
  "https://",
])("refuses %j", (typed) => {
  expect(toWebAddress(typed)).toMatchObject({ ok: false });
});

it("refuses plain http where only https may open", () => {
  expect(toWebAddress("http://paypal.me/theo", { httpsOnly: true })).toMatchObject({ ok: false });
  expect(toWebAddress("paypal.me/theo", { httpsOnly: true })).toEqual({
    ok: true,
    url: "https://paypal.me/theo",
  });
});
