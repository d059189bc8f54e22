import { expect, it } from "vitest";

import sharedTable from "../../../test-support/fixtures/genre-chart-keys.json";

import { genreChartKey } from "./genreChartKey";

// The service's chart job is checked against the same table.
const { cases } = sharedTable as { cases: { genre: string; key: string }[] };

it.each(cases)("$genre is charted as $key", ({ genre, key }) => {
  expect(genreChartKey(genre)).toBe(key);
});
