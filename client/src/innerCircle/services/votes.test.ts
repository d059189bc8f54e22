import { doc, type Documents, getDoc, updateDoc } from "@lyravine/sdk";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { countsOf } from "../models/vote";

import { type Person, PremiumHub } from "./testing/premiumHub";
import { createVote, submitChoice, VoteChoiceError } from "./votes";

// Choices under the service's access rules, from many fans at once.

const kFans = 50;
const kAnswers = ["Ballad", "Anthem", "Remix"];

let hub: PremiumHub;

beforeAll(async () => {
  hub = await PremiumHub.start(kFans, (operator, artistId) => {
    operator.setDoc(`users/${artistId}/premiumVotes/no-options`, {
      question: "Broken?",
      options: "Ballad, Anthem",
      createdAt: { $timestamp: 1_000_000 },
      isActive: true,
      totalVotes: 0,
      counts: { "0": 0, "1": 0 },
      createdBy: artistId,
    });
  });
}, 120_000);

afterAll(async () => {
  await hub.stop();
});

async function storedVote(voteId: string) {
  const snapshot = await getDoc(
    doc(hub.artist.db, "users", hub.artist.uid, "premiumVotes", voteId),
  );
  const data = snapshot.data() ?? {};
  return { totalVotes: data["totalVotes"], counts: countsOf(data["counts"]) };
}

async function ballotOf(voteId: string, fan: Person, documents: Documents = fan.db) {
  const path = ["users", hub.artist.uid, "premiumVotes", voteId, "votes", fan.uid] as const;
  return (await getDoc(doc(documents, ...path))).data()?.["selectedIndex"];
}

function choose(voteId: string, fan: Person, index: number, documents: Documents = fan.db) {
  return submitChoice(hub.artist.uid, voteId, fan.uid, index, documents);
}

function newVote(): Promise<string> {
  return createVote(hub.artist.uid, "  What comes next?  ", kAnswers, hub.artist.db);
}

/** Each answer's count as the ballots hold it. */
function countsFromBallots(ballots: unknown[]): Record<number, number> {
  const counts: Record<number, number> = { 0: 0, 1: 0, 2: 0 };
  for (const index of ballots) counts[index as number] = (counts[index as number] ?? 0) + 1;
  return counts;
}

describe("submitChoice", () => {
  it("counts every one of many fans choosing at once, then half of them changing", async () => {
    const voteId = await newVote();
    const first = hub.fans.map((_, n) => n % kAnswers.length);
    await Promise.all(hub.fans.map((fan, n) => choose(voteId, fan, first[n] ?? 0)));
    const changed = first.map((index, n) => (n % 2 === 0 ? (index + 1) % kAnswers.length : index));
    await Promise.all(
      hub.fans.flatMap((fan, n) => (n % 2 === 0 ? [choose(voteId, fan, changed[n] ?? 0)] : [])),
    );

    const ballots = await Promise.all(hub.fans.map((fan) => ballotOf(voteId, fan)));
    expect(ballots).toEqual(changed);
    expect(await storedVote(voteId)).toEqual({
      totalVotes: kFans,
      counts: countsFromBallots(ballots),
    });
  }, 60_000);

  it("keeps one ballot for a fan choosing in two places at once", async () => {
    const voteId = await newVote();
    const fan = hub.fan(0);
    const elsewhere = await hub.secondPlace(fan);
    await Promise.all([choose(voteId, fan, 0), choose(voteId, fan, 1, elsewhere)]);

    const ballot = await ballotOf(voteId, fan);
    const counts = { 0: 0, 1: 0, 2: 0, [ballot as number]: 1 };
    expect(await storedVote(voteId)).toEqual({ totalVotes: 1, counts });
  });

  it("moves the count on a change and leaves everything alone on the same answer", async () => {
    const voteId = await newVote();
    const fan = hub.fan(1);
    await choose(voteId, fan, 0);
    await choose(voteId, fan, 1);
    await choose(voteId, fan, 1);
    expect(await storedVote(voteId)).toEqual({ totalVotes: 1, counts: { 0: 0, 1: 1, 2: 0 } });
    expect(await ballotOf(voteId, fan)).toBe(1);
  });

  it.each([
    ["a missing vote", "no-such-vote", 0, "not-found", "Vote not found"],
    ["answers that are no list", "no-options", 0, "invalid-options", "Invalid vote options"],
    ["an index past the answers", "", 3, "invalid-index", "Invalid vote index"],
    ["a negative index", "", -1, "invalid-index", "Invalid vote index"],
    ["a fractional index", "", 0.5, "invalid-index", "Invalid vote index"],
  ])("refuses %s and writes nothing", async (_, voteId, index, code, message) => {
    const target = voteId || (await newVote());
    const fan = hub.fan(2);
    const refusal = choose(target, fan, index);
    await expect(refusal).rejects.toBeInstanceOf(VoteChoiceError);
    await expect(refusal).rejects.toMatchObject({ code, message });
    expect(await ballotOf(target, fan)).toBeUndefined();
  });

  it("refuses a closed vote with its own message and writes nothing", async () => {
    const voteId = await newVote();
    const fan = hub.fan(3);
    await choose(voteId, fan, 0);
    await updateDoc(doc(hub.artist.db, "users", hub.artist.uid, "premiumVotes", voteId), {
      isActive: false,
    });

    await expect(choose(voteId, fan, 2)).rejects.toMatchObject({
      code: "closed",
      message: "Vote is closed",
    });
    expect(await ballotOf(voteId, fan)).toBe(0);
    expect(await storedVote(voteId)).toEqual({ totalVotes: 1, counts: { 0: 1, 1: 0, 2: 0 } });
  });
});
