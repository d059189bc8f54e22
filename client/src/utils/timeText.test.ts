import { expect, it } from "vitest";

import { timeText } from "./timeText";

it.each([
  [0, "0:00"],
  [7.9, "0:07"],
  [20, "0:20"],
  [187, "3:07"],
  [3600, "60:00"],
  [Number.NaN, "0:00"],
  [Number.POSITIVE_INFINITY, "0:00"],
])("writes %s s as %s", (seconds, text) => {
  expect(timeText(seconds)).toBe(text);
});
