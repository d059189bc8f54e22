import { expect, it } from "vitest";

import sharedTable from "../../../test-support/fixtures/berlin-weeks.json";

import { getBerlinISOWeek, isoWeeksIn, previousWeekKey } from "./weekKey";

interface CalendarCase {
  utc: string;
  note: string;
  week: string;
}

// The service's week keys are checked against the same table.
const { cases } = sharedTable as { cases: CalendarCase[] };

it.each(cases)("$utc ($note) is $week", ({ utc, week }) => {
  expect(getBerlinISOWeek(new Date(utc))).toBe(week);
});

it.each([
  ["2027-W01", "2026-W53"],
  ["2026-W01", "2025-W52"],
  ["2021-W01", "2020-W53"],
  ["2026-W51", "2026-W50"],
  ["2026-W10", "2026-W09"],
  ["2026-W54", null],
  ["2025-W53", null],
  ["2026-W00", null],
  ["not-a-week", null],
  ["2026-W5", null],
])("the week before %s is %s", (week, previous) => {
  expect(previousWeekKey(week)).toBe(previous);
});

it.each([
  [2020, 53],
  [2026, 53],
  [2032, 53],
  [2025, 52],
  [2027, 52],
])("%i has %i ISO weeks", (year, weeks) => {
  expect(isoWeeksIn(year)).toBe(weeks);
});
