import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import {
  type DiaryPost,
  diaryPostOf,
  mediaPostsOf,
  pictureOf,
  reactionAfterTap,
  type ReactionKind,
  selectedKindsOf,
} from "./diaryPost";

describe("reactionAfterTap", () => {
  it.each<[string, ReactionKind[], ReactionKind, ReactionKind[], 1 | -1]>([
    ["turns a kind on in an empty selection", [], "🔥", ["🔥"], 1],
    ["turns a held kind off", ["🔥", "✨"], "🔥", ["✨"], -1],
    ["adds a kind in display order", ["🔥", "✨"], "🎧", ["🔥", "🎧", "✨"], 1],
    ["turns the last kind off", ["🖤"], "🖤", [], -1],
    ["adds the fourth kind", ["🔥", "🎧", "🖤"], "✨", ["🔥", "🎧", "🖤", "✨"], 1],
  ])("%s", (_, selected, kind, after, step) => {
    expect(reactionAfterTap(selected, kind)).toEqual({ selected: after, step });
  });
});

describe("selectedKindsOf", () => {
  it.each([
    [
      ["✨", "🔥"],
      ["🔥", "✨"],
    ],
    [["🔥", "👍", 3], ["🔥"]],
    ["🔥", []],
    [undefined, []],
  ])("reads %j as %j", (stored, kinds) => {
    expect(selectedKindsOf(stored)).toEqual(kinds);
  });
});

describe("diaryPostOf", () => {
  it("hides kinds it does not know", () => {
    expect(diaryPostOf("p", { type: "poll" })).toBeNull();
    expect(diaryPostOf("p", {})).toBeNull();
  });

  it("reads missing or broken fields as their empty values", () => {
    const post = diaryPostOf("p", {
      type: "video",
      createdAt: "today",
      thumbURL: "",
      duration: Number.POSITIVE_INFINITY,
      reactionCounts: { "🔥": 2, "🎧": "many", "👍": 9 },
    });
    expect(post).toMatchObject({
      createdAt: null,
      caption: "",
      thumbURL: null,
      duration: null,
      reactionCounts: { "🔥": 2, "🎧": 0, "🖤": 0, "✨": 0 },
    });
    expect(
      diaryPostOf("p", { type: "voice", createdAt: Timestamp.fromMillis(5), duration: 4.2 }),
    ).toMatchObject({ duration: 4.2, createdAt: Timestamp.fromMillis(5) });
  });
});

describe("the spotlight's media", () => {
  const post = (id: string, type: string, fields: object = {}) =>
    diaryPostOf(id, { type, ...fields }) as DiaryPost;

  it("keeps pictures and videos in order and shows a picture or a still", () => {
    const posts = [
      post("t", "text"),
      post("v", "video", { mediaURL: "v.mp4", thumbURL: "v.jpg" }),
      post("a", "voice"),
      post("i", "image", { mediaURL: "i.jpg" }),
      post("n", "video", { mediaURL: "n.mp4", thumbURL: null }),
    ];
    const media = mediaPostsOf(posts);
    expect(media.map(({ id }) => id)).toEqual(["v", "i", "n"]);
    expect(media.map(pictureOf)).toEqual(["v.jpg", "i.jpg", null]);
  });
});
