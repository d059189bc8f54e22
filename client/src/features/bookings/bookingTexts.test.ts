import { expect, it } from "vitest";

import { receiptText, requestedDateText } from "./bookingTexts";

it.each([
  ["2027-03-03", "3 Mar 2027"],
  [" 2027-12-31 ", "31 Dec 2027"],
  ["March 3, 2027", "3 Mar 2027"],
  ["2027-03-03T23:30", "3 Mar 2027"],
  ["next summer", "Invalid Date"],
  ["", "Invalid Date"],
])("shows the requested date %j as %j", (typed, shown) => {
  expect(requestedDateText(typed)).toBe(shown);
});

it("shows the time of receipt as the day, then the time", () => {
  const arrived = new Date(2027, 2, 3, 14, 5);
  expect(receiptText(arrived)).toMatch(/^3 Mar 2027 • \d{1,2}[:.]05/);
  expect(receiptText(null)).toBe("");
});
