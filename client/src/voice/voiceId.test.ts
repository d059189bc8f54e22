import { expect, it } from "vitest";

import sharedTable from "../../../test-support/fixtures/voiceIds.json";

import { voiceUserId } from "./voiceId";

// The voice relay is checked against the same table.
const { cases } = sharedTable as { cases: { uid: string; voiceId: number }[] };

it.each(cases)("$uid is $voiceId in the voice channel", ({ uid, voiceId }) => {
  expect(voiceUserId(uid)).toBe(voiceId);
});
