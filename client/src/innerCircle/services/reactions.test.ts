import { doc, getDoc, serverTimestamp, setDoc } from "@lyravine/sdk";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { kReactionKinds, type ReactionKind } from "../models/diaryPost";

import { toggleReaction } from "./reactions";
import { type Person, PremiumHub } from "./testing/premiumHub";

// Reactions under the service's access rules, from one fan in two places and from the author.

let hub: PremiumHub;

beforeAll(async () => {
  hub = await PremiumHub.start(2);
}, 60_000);

afterAll(async () => {
  await hub.stop();
});

async function newPost(postId: string): Promise<void> {
  await setDoc(doc(hub.artist.db, "users", hub.artist.uid, "studioDiaries", postId), {
    type: "text",
    createdAt: serverTimestamp(),
    authorId: hub.artist.uid,
    caption: "",
    text: "Day one in the studio",
    reactionCounts: Object.fromEntries(kReactionKinds.map((kind) => [kind, 0])),
  });
}

async function countsOf(postId: string) {
  const post = await getDoc(doc(hub.artist.db, "users", hub.artist.uid, "studioDiaries", postId));
  return post.data()?.["reactionCounts"];
}

async function selectionOf(postId: string, fan: Person) {
  const path = ["users", hub.artist.uid, "studioDiaries", postId, "reactions", fan.uid] as const;
  return (await getDoc(doc(fan.db, ...path))).data()?.["selected"] ?? [];
}

function tap(postId: string, person: Person, kind: ReactionKind, documents = person.db) {
  return toggleReaction(hub.artist.uid, postId, person.uid, kind, documents);
}

describe("toggleReaction", () => {
  it("keeps the count equal to the selections when one fan taps in two places at once", async () => {
    await newPost("two-places");
    const fan = hub.fan(0);
    const elsewhere = await hub.secondPlace(fan);
    await Promise.all([tap("two-places", fan, "🔥"), tap("two-places", fan, "🔥", elsewhere)]);

    const selected = (await selectionOf("two-places", fan)) as string[];
    const counts = (await countsOf("two-places")) as Record<string, number>;
    expect(counts["🔥"]).toBe(selected.filter((kind) => kind === "🔥").length);
    expect(selected.length).toBeLessThanOrEqual(1);
  });

  it("turns kinds on and off from the stored selection, each count with it", async () => {
    await newPost("all-four");
    const [fan, other] = [hub.fan(0), hub.fan(1)];
    for (const kind of kReactionKinds) await tap("all-four", fan, kind);
    await tap("all-four", other, "✨");
    expect(await selectionOf("all-four", fan)).toEqual([...kReactionKinds]);
    expect(await countsOf("all-four")).toEqual({ "🔥": 1, "🎧": 1, "🖤": 1, "✨": 2 });

    expect(await tap("all-four", fan, "🎧")).toEqual(["🔥", "🖤", "✨"]);
    await tap("all-four", fan, "🎧");
    await tap("all-four", fan, "🎧");
    expect(await selectionOf("all-four", fan)).toEqual(["🔥", "🖤", "✨"]);
    expect(await countsOf("all-four")).toEqual({ "🔥": 1, "🎧": 0, "🖤": 1, "✨": 2 });
  });

  it("leaves selection and counts as stored when the author taps", async () => {
    await newPost("author");
    await expect(tap("author", hub.artist, "🔥")).rejects.toThrow();
    expect(await countsOf("author")).toEqual({ "🔥": 0, "🎧": 0, "🖤": 0, "✨": 0 });
  });
});
